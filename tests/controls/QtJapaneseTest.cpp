#include "controls/QtJapanese.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace rendo::controls {
namespace {

QString cancelText()
{
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

TEST(QtJapaneseTest, StandardButtonsOfQtSpeakJapanese)
{
    auto translator = InstallQtJapanese();
    ASSERT_TRUE(translator) << "Qt's Japanese translations (qt6-translations-l10n) are missing";
    EXPECT_EQ(cancelText(), QStringLiteral("キャンセル"));
    translator.reset();
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

} // namespace
} // namespace rendo::controls
