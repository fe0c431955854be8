#include "app/WizardProgram.h"

#include "controls/FontSubstitutes.h"
#include "controls/MessageBoxes.h"
#include "controls/QtJapanese.h"
#include "platform/Folders.h"
#include "platform/NamedLock.h"
#include "settings/ProgramInfo.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QTranslator>

#include <iostream>
#include <optional>
#include <string_view>

namespace rendo::app {
namespace {

using controls::MessageBoxes;
using data::DialogType;

constexpr const char* kApplicationTitle = "連動ﾃﾞｰﾀの作成";

std::string usage()
{
    return "Usage: rendo-wizard [HANDLE,MESSAGE,FUNCTION,FILE]\n"
           "The linkage wizard: log on, choose the data set, choose the output file, read the\n"
           "summary and finish; it writes the intermediate file (Shift_JIS XML) of the data\n"
           "set's depreciation schedules for the corporate-tax return program.\n"
           "\n"
           "Started by the tax-return program with its one argument, the wizard writes FILE\n"
           "and reports to the caller's endpoint HANDLE, the datagram socket\n"
           "rendo-caller-HANDLE.sock in the folder of the calling program's endpoints:\n"
           "\"disable\" at the start, then \"foreground\", \"enable\" and\n"
           "\"post MESSAGE FUNCTION CLOSE-CODE\". Handle 0 reports nothing.\n"
           "The wizard refuses to start while the source product (lock KESTOVA000), its\n"
           "tools (KESTOVA_TOOLS) or another copy of itself (ORVINEL_RENDO) runs.\n"
           "\n"
           "Options:\n"
           "  --help      print this text and exit\n"
           "  --version   print the version and exit\n"
           "\n"
           "Exit status:\n"
           "  0   the file was created\n"
           "  1   cancelled, or an export notice\n"
           "  2   failed\n"
           "\n" +
           settings::EnvironmentHelp({"RENDO_COMMON_APPDATA", "RENDO_DOCUMENTS", "RENDO_REGISTRY", "RENDO_LOCK_DIR",
                                      "RENDO_CALLER_DIR", "TEMP", "RENDO_WIZARD_OPERATOR", "RENDO_WIZARD_PASSWORD"}) +
           "\n" + settings::FilesHelp("AppInfo.ini, rendo.ini", "progress.avi");
}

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
        MessageBoxes::Show(DialogType::Error, e.what());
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

int WizardMain(int argc, char** argv)
{
    // Answered before any window system is needed.
    if (settings::AnswerVersion("rendo-wizard", argc, argv, std::cout))
        return 0;
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << usage();
        return 0;
    }

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QString::fromUtf8(settings::DesktopEntryId()));
    controls::InstallFontSubstitutes();
    const std::unique_ptr<QTranslator> qtJapanese = controls::InstallQtJapanese();

    WizardOptions options;
    options.programFile = platform::programFile();
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        options.arguments.push_back(arguments[i].toStdString());
    return RunWizardProgram(std::move(options));
}

} // namespace rendo::app
