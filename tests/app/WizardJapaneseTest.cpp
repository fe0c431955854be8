// Under a Japanese locale Qt's own dialogs speak Japanese too: the output
// page's save dialog, opened by its "参照" button, with the translations the
// program's start-up loads. This program runs with LANG and LC_ALL set to
// ja_JP.UTF-8, as a Japanese desktop does.

#include "WizardTestSupport.h"

#include "app/WizardProgram.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <map>

using namespace rendo;
using namespace rendo::app;
namespace fs = std::filesystem;

namespace {

// Japanese text: something beyond ASCII and no English word (a mnemonic such
// as "(&N)" aside).
bool japanese(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\(&[A-Z]\\)")));
    const bool wide = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7F; });
    return wide && !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")));
}

class WizardJapaneseTest : public rendo::test::WizardFixture {};

TEST_F(WizardJapaneseTest, TheSaveDialogSpeaksJapanese)
{
    ASSERT_EQ(QLocale().language(), QLocale::Japanese) << "the test runs under ja_JP.UTF-8";
    const auto qtTexts = PrepareWizardApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT_TRUE(qtTexts) << "Qt's translations (qt6-translations-l10n) are installed";
    // Something to see in the documents folder.
    for (const char* name : {"hojinzei-genka-0001.xml", "hojinzei-genka-0002.xml"})
        test::writeBytes(root / "docs" / name, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n");

    auto options = Options({}, test::VariantFactory("HJ_G", "7.0.0"));
    options.saveDialog = {}; // the platform's dialog, as the program opens it
    TForm1 form(std::move(options));
    ASSERT_TRUE(form.FormCreate());
    form.show();

    std::map<QString, QString> labels;
    QStringList buttons;
    QStringList headers;
    QString title;
    bool opened = false;
    QTimer::singleShot(0, &form, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        opened = true;
        title = dialog->windowTitle();
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            if (auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name)))
                labels[QString::fromLatin1(name)] = label->text();
        if (auto* box = dialog->findChild<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
        if (auto* tree = dialog->findChild<QTreeView*>()) {
            for (int c = 0; c < tree->model()->columnCount(tree->rootIndex()); ++c)
                if (!tree->isColumnHidden(c))
                    headers << tree->model()->headerData(c, Qt::Horizontal).toString();
        }
        // The picture of the documentation.
        if (const QByteArray keep = qgetenv("RENDO_SCREENSHOT_DIR"); !keep.isEmpty()) {
            dialog->resize(720, 420);
            QTest::qWait(300); // the folder's files are listed in the background
            if (auto* tree = dialog->findChild<QTreeView*>())
                tree->header()->resizeSections(QHeaderView::ResizeToContents);
            EXPECT_TRUE(dialog->grab().save(QString::fromLocal8Bit(keep) + QStringLiteral("/save-dialog.png")));
        }
        dialog->reject();
    });
    QTest::mouseClick(form.BitBtn4a, Qt::LeftButton);
    ASSERT_TRUE(opened) << "the save dialog opened";

    EXPECT_EQ(title, QStringLiteral("中間ﾌｧｲﾙの指定"));
    ASSERT_EQ(labels.size(), 3u);
    for (const auto& [name, text] : labels)
        EXPECT_TRUE(japanese(text)) << name.toStdString() << ": " << text.toStdString();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("保存(&S)"), QStringLiteral("キャンセル")}));
    ASSERT_FALSE(headers.isEmpty());
    for (const QString& h : headers)
        EXPECT_TRUE(japanese(h)) << h.toStdString();
    form.hide();
}

} // namespace
