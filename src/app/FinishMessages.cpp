#include "app/FinishMessages.h"

#include "export/XmlSaveDoc.h"
#include "platform/ErrorText.h"

#include <cstdio>
#include <iostream>

namespace rendo::app {
namespace {

constexpr const char* kScheduleNames[] = {
    "別表十六（一）定額法",         "別表十六（二）定率法",         "別表十六（四）リース期間定額法",
    "別表十六（六）繰延資産",       "別表十六（七）少額減価償却資産", "別表十六（八）一括償却資産",
};

std::string trimmedBreaks(std::string text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

std::string utf8Of(char32_t cp)
{
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

} // namespace

std::string CreatedMessage(const std::vector<std::size_t>& perSchedule, const std::vector<LeftOutAsset>& leftOut)
{
    std::string text = kMsgCreated;
    if (perSchedule.size() == std::size(kScheduleNames)) {
        std::size_t total = 0;
        text += "\r【別表ごとの資産の件数】";
        for (std::size_t i = 0; i < perSchedule.size(); ++i) {
            text += "\r" + std::string(kScheduleNames[i]) + "：" + std::to_string(perSchedule[i]) + "件";
            total += perSchedule[i];
        }
        text += "\r合計：" + std::to_string(total) + "件";
    }
    if (!leftOut.empty()) {
        text += "\r\r【中間ファイルに含まれなかった資産】" + std::to_string(leftOut.size()) + "件";
        for (std::size_t i = 0; i < leftOut.size() && i < kLeftOutLinesShown; ++i) {
            const LeftOutAsset& a = leftOut[i];
            text += "\rREC " + std::to_string(a.rec) + "　管理番号 " + a.kanri + "　" + a.name;
            if (!a.why.empty())
                text += "（" + a.why + "）";
        }
        if (leftOut.size() > kLeftOutLinesShown)
            text += "\rほか " + std::to_string(leftOut.size() - kLeftOutLinesShown) + "件";
    }
    return text;
}

std::string FailedMessage(const std::vector<std::string>& details)
{
    std::string text = kMsgCreateFailed;
    for (const std::string& d : details) {
        const std::string detail = trimmedBreaks(d);
        if (!detail.empty())
            text += "\r" + detail + "\r";
    }
    return text;
}

std::string RunFailureText(const std::exception& e, const std::filesystem::path& target)
{
    if (const auto* unmappable = dynamic_cast<const exporter::XmlUnmappableCharError*>(&e)) {
        std::cerr << "rendo: " << e.what() << '\n';
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(unmappable->codePoint()));
        return "Shift_JISで表せない文字「" + utf8Of(unmappable->codePoint()) + "」(" + code +
               ")が含まれているため、中間ファイルに書き出せませんでした。";
    }
    if (dynamic_cast<const exporter::XmlSaveError*>(&e)) {
        std::cerr << "rendo: " << e.what() << '\n';
        return "中間ファイルの内容をXMLとして書き出せませんでした。";
    }
    return platform::WriteErrorText(e, target);
}

} // namespace rendo::app
