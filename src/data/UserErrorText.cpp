#include "data/UserErrorText.h"

#include "data/firebird/FbError.h"
#include "platform/ErrorText.h"

namespace rendo::data {

std::string UserErrorText(const std::exception& e)
{
    if (dynamic_cast<const firebird::FbError*>(&e))
        return std::string("データベースの処理に失敗しました。\r") + e.what();
    return platform::ErrorText(e);
}

} // namespace rendo::data
