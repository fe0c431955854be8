#include "platform/ErrorText.h"

#include <iostream>
#include <new>

namespace rendo::platform {
namespace {

// The English detail of our own code, for support; never shown in a box.
void logDetail(const std::exception& e)
{
    std::cerr << "rendo: " << e.what() << '\n';
}

} // namespace

std::string SystemReason(const std::error_code& code)
{
    return code ? code.message() : std::string();
}

std::string ErrorText(const std::exception& e)
{
    logDetail(e);
    if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&e)) {
        std::string text = "ファイルまたはフォルダを操作できませんでした。";
        for (const std::filesystem::path* p : {&fs->path1(), &fs->path2()})
            if (!p->empty())
                text += "\r" + p->string();
        return text + "\r" + SystemReason(fs->code());
    }
    if (const auto* sys = dynamic_cast<const std::system_error*>(&e))
        return "システムの処理に失敗しました。\r" + SystemReason(sys->code());
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "メモリが不足しています。";
    // Our own messages in Japanese are shown as they are.
    const std::string what = e.what();
    for (const char c : what)
        if (static_cast<unsigned char>(c) >= 0x80)
            return what;
    return "予期しないエラーが発生しました。";
}

std::string WriteErrorText(const std::exception& e, const std::filesystem::path& file)
{
    if (const auto* sys = dynamic_cast<const std::system_error*>(&e)) {
        logDetail(e);
        return "ファイルを保存できませんでした。\r" + file.string() + "\r" + SystemReason(sys->code());
    }
    return ErrorText(e);
}

} // namespace rendo::platform
