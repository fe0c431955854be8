#include "app/WizardProgram.h"

#include "controls/FontSubstitutes.h"
#include "controls/MessageBoxes.h"
#include "controls/QtTranslations.h"
#include "platform/ErrorText.h"
#include "platform/Folders.h"
#include "platform/NamedLock.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>

#include <optional>

namespace rendo::app {
namespace {

using controls::MessageBoxes;
using data::DialogType;

constexpr const char* kApplicationTitle = "連動ﾃﾞｰﾀの作成";

bool refuse(const char* text)
{
    MessageBoxes::Show(DialogType::Information, text);
    return false;
}

} // namespace

int RunWizardProgram(WizardOptions options)
{
    std::optional<platform::NamedLock> own;
    try {
        if (platform::NamedLock::exists(kSourceProductLock)) {
            refuse("Veltrax財務が起動しています。同時に起動することは出来ません。");
            return kCloseFailed;
        }
        if (platform::NamedLock::exists(kSourceToolsLock)) {
            refuse("Veltrax財務ツールが起動しています。同時に起動することは出来ません。");
            return kCloseFailed;
        }
        own = platform::NamedLock::acquire(kWizardLock);
        if (!own) {
            refuse("アプリケーションは既に起動しています。");
            return kCloseFailed;
        }
    } catch (const std::exception& e) {
        // Without the locks nobody can tell whether running is safe.
        MessageBoxes::Show(DialogType::Error,
                           "起動中のアプリケーションを確認できませんでした。\r" + platform::ErrorText(e));
        return kCloseFailed;
    }

    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(kApplicationTitle));
    int closeCode = kCloseFailed;
    {
        TForm1 form(std::move(options));
        if (!form.FormCreate())
            return form.CloseCode();
        if (!form.Initialize()) {
            QCoreApplication::processEvents();
            return form.CloseCode();
        }
        QCoreApplication::processEvents();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();

        QEventLoop loop;
        QObject::connect(&form, &TForm1::Closed, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QObject::connect(&form, &TForm1::TerminateRequested, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
        form.show();
        loop.exec();
        closeCode = form.CloseCode();
    }
    return closeCode;
}

void PrepareWizardApplication(QApplication& app)
{
    app.setQuitOnLastWindowClosed(false);
    controls::InstallFontSubstitutes();
    // The file dialog and Qt's standard buttons in the user's language.
    controls::InstallQtTranslations();
}

int WizardMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    PrepareWizardApplication(app);

    WizardOptions options;
    options.programFile = platform::programFile();
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        options.arguments.push_back(arguments[i].toStdString());
    return RunWizardProgram(std::move(options));
}

} // namespace rendo::app
