// What a failure of the system says to the user: Japanese first, the
// system's reason after, never our own English.

#include "platform/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>

using namespace rendo::platform;
namespace fs = std::filesystem;

namespace {

TEST(ErrorTextTest, EachKindOfFailureSaysWhatFailedInJapanese)
{
    const std::string noEntry = std::generic_category().message(ENOENT);
    const std::string denied = std::generic_category().message(EACCES);
    const struct {
        const char* name;
        std::exception_ptr error;
        std::string expected;
    } cases[] = {
        {"file operation",
         std::make_exception_ptr(fs::filesystem_error("cannot copy", "/a/b", "/c/d",
                                                      std::make_error_code(std::errc::no_such_file_or_directory))),
         "ファイルまたはフォルダを操作できませんでした。\r/a/b\r/c/d\r" + noEntry},
        {"system error",
         std::make_exception_ptr(std::system_error(EACCES, std::generic_category(), "cannot lock /x")),
         "システムの処理に失敗しました。\r" + denied},
        {"memory", std::make_exception_ptr(std::bad_alloc()), "メモリが不足しています。"},
        {"our Japanese message", std::make_exception_ptr(std::runtime_error("処理タイプに範囲外の値が設定されました。")),
         "処理タイプに範囲外の値が設定されました。"},
        {"our English detail", std::make_exception_ptr(std::runtime_error("XML text too long")),
         "予期しないエラーが発生しました。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception& e) {
            EXPECT_EQ(ErrorText(e), c.expected);
        }
    }
}

TEST(ErrorTextTest, AFailedWriteNamesTheFileAndTheReason)
{
    const std::system_error e(ENOSPC, std::generic_category(), "cannot write /out/.x.xml.AbC123");
    EXPECT_EQ(WriteErrorText(e, "/out/x.xml"),
              "ファイルを保存できませんでした。\r/out/x.xml\r" + std::generic_category().message(ENOSPC));
    EXPECT_EQ(WriteErrorText(std::bad_alloc(), "/out/x.xml"), "メモリが不足しています。");
}

} // namespace
