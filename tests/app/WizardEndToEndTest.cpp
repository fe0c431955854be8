// The whole walk as a user makes it, through the real logon and data
// selection dialogs: start, log on, choose a data set, see its facts, choose
// the file, finish. The file must be the command-line exporter's, byte for
// byte, and the logon and the data set must be released afterwards.

#include "WizardTestSupport.h"

#include "app/ExportCommand.h"
#include "app/WizardProgram.h"
#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"
#include "platform/IniFile.h"
#include "select/DataSentakuBox.h"
#include "select/DataSentakuGridModel.h"
#include "select/LogonBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <sstream>

using namespace rendo;
using namespace rendo::app;
using rendo::test::readBytes;
namespace fs = std::filesystem;

namespace {

// The wizard window while it is open.
TForm1* Wizard()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TForm1*>(w); form && form->isVisible())
            return form;
    return nullptr;
}

// Each step waits for its window state and then acts on it. The steps run
// from the event loop, so an action may open a modal window and the next
// step still runs inside it. A state that does not come within the limit,
// or a wizard still open that long after the last action, fails the run and
// closes every window, so the program returns.
class UiScript : public QObject {
public:
    static constexpr qint64 kLimitMs = 20000;

    void Step(std::string what, std::function<bool()> ready, std::function<void()> act)
    {
        steps_.push_back({std::move(what), std::move(ready), std::move(act)});
    }

    void Start()
    {
        clock_.start();
        Later(0, [this] { Poll(); });
    }

    // Ends the run from inside an action.
    void Fail(const std::string& why)
    {
        if (failure_.empty())
            failure_ = why;
        if (!aborting_) {
            aborting_ = true;
            Later(0, [this] { CloseEverything(0); });
        }
    }

    // Every action ran to its end and nothing failed.
    bool Done() const { return acted_ == steps_.size() && failure_.empty(); }
    const std::string& Failure() const { return failure_; }

private:
    struct Entry {
        std::string what;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    template <typename F>
    void Later(int ms, F f)
    {
        QTimer::singleShot(ms, this, std::move(f));
    }

    void Poll()
    {
        if (aborting_)
            return;
        if (next_ == steps_.size()) {
            if (acted_ == steps_.size() && !Wizard())
                return;
            if (clock_.hasExpired(kLimitMs))
                return Fail("the wizard was still open " + std::to_string(kLimitMs / 1000) +
                            " s after the last action");
        } else if (const Entry& step = steps_[next_]; step.ready()) {
            ++next_;
            clock_.restart();
            Later(0, [this, &step] {
                if (aborting_)
                    return;
                step.act();
                ++acted_;
            });
        } else if (clock_.hasExpired(kLimitMs)) {
            return Fail("waited " + std::to_string(kLimitMs / 1000) + " s in vain for " + step.what);
        }
        Later(20, [this] { Poll(); });
    }

    // Closes the modal windows one by one, then the wizard.
    void CloseEverything(int round)
    {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            if (round < 100)
                Later(50, [this, round] { CloseEverything(round + 1); });
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TForm1*>(w))
                form->close();
    }

    std::vector<Entry> steps_;
    std::size_t next_ = 0;
    std::size_t acted_ = 0;
    QElapsedTimer clock_;
    bool aborting_ = false;
    std::string failure_;
};

template <typename T>
T* Modal()
{
    return qobject_cast<T*>(QApplication::activeModalWidget());
}

// The wizard and the dialogs the program plugs in, for one test.
class RealDialogs {
public:
    RealDialogs()
    {
        select::RegisterDataSentakuBox();
        settings::SetLogonHook([](data::TDM& dm) { return select::RunLogon(dm, QApplication::activeWindow()); });
    }
    ~RealDialogs()
    {
        settings::SetLogonHook({});
        settings::UnregisterParamForm(QString::fromUtf8(select::kDataSentakuFormName));
    }
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;
};

class WizardEndToEndTest : public rendo::test::WizardFixture {
protected:
    void SetUp() override
    {
        WizardFixture::SetUp();
        BuildDemo();
    }

    std::string Scalar(const fs::path& database, const std::string& sql)
    {
        auto db = firebird::Attachment::attach(test::embeddedParams(database));
        std::string value;
        {
            firebird::Transaction tr(db);
            firebird::Statement st(db, tr, sql);
            auto cursor = st.openCursor(tr);
            if (cursor.fetch())
                value = cursor.row().asString(std::size_t{0});
            cursor.close();
            tr.commit();
        }
        db.detach();
        return value;
    }

    std::string LogonRows()
    {
        return Scalar(demo.systemDatabase, "SELECT COUNT(*) FROM LOGONUSERLIST WHERE OPCODE=" +
                                               std::to_string(rendo::demo::kDemoGroupId * 10000 + 10));
    }

    std::string DataSetStatus(int rec) const
    {
        return platform::IniFile(DataSetFolder(rec) / "dracc.ini").readString("DATASTS", "STATUS");
    }

    const rendo::demo::DemoDataSet& DataSet(int rec) const
    {
        for (const auto& d : demo.dataSets)
            if (d.rec == rec)
                return d;
        throw std::runtime_error("no such demo data set");
    }
};

TEST_F(WizardEndToEndTest, TheWalkThroughTheRealDialogsWritesTheCommandLineExportersFile)
{
    constexpr int kRec = 1;
    const fs::path wizardFile = root / "out" / "wizard.xml";
    RealDialogs dialogs;

    WizardOptions options = Options();
    options.logonOnShow = true;
    std::vector<SaveDialogRequest> saveRequests;
    options.saveDialog = [&](QWidget*, const SaveDialogRequest& request) {
        saveRequests.push_back(request);
        return QString::fromStdString(wizardFile.string());
    };

    UiScript script;
    // The data selection button's handler has returned: the data set is
    // connected and its facts are listed, or it never will be.
    bool selectionHandled = false;

    script.Step(
        "the logon window", [] { return Modal<select::TLogonBox>() != nullptr; },
        [] {
            auto* box = Modal<select::TLogonBox>();
            EXPECT_TRUE(box->StandAloneButton()->isChecked());
            box->CodeEdit()->clear();
            QTest::keyClicks(box->CodeEdit(), QStringLiteral("10"));
            box->PasswordEdit()->clear();
            QTest::keyClicks(box->PasswordEdit(), QStringLiteral("yamada10"));
            QTest::mouseClick(box->OkButton(), Qt::LeftButton);
        });

    script.Step(
        "the wizard's first page after the logon",
        [] {
            TForm1* form = Wizard();
            return !QApplication::activeModalWidget() && form && form->LoggedOn();
        },
        [&] {
            TForm1* form = Wizard();
            EXPECT_EQ(LogonRows(), "1") << "the logon is recorded";
            EXPECT_EQ(form->CurrentPageName(), "page1");
            QTest::mouseClick(form->Button2, Qt::LeftButton);
            if (form->CurrentPageName() != "page2")
                return script.Fail("the data set page did not follow the first page");
            EXPECT_EQ(form->btnDataSentaku->text(), "データ選択を開く");
            // Opens the selection modally; the next step runs inside it.
            QTest::mouseClick(form->btnDataSentaku, Qt::LeftButton);
            selectionHandled = true;
        });

    script.Step(
        "the data selection dialog with its list",
        [] {
            auto* box = Modal<select::TDataSentakuBox>();
            return box && box->isVisible() && box->Model()->rowCount() > 0;
        },
        [&] {
            auto* box = Modal<select::TDataSentakuBox>();
            auto* model = box->Model();
            int line = -1;
            for (int i = 0; i < model->rowCount(); ++i)
                if (model->RowAt(i)->REC == kRec)
                    line = i;
            if (line < 0)
                return script.Fail("data set " + std::to_string(kRec) + " is not listed");
            const QModelIndex cell = model->index(line, select::TDataSentakuGridModel::ColName);
            box->Grid()->scrollTo(cell);
            QTest::mouseClick(box->Grid()->viewport(), Qt::LeftButton, {}, box->Grid()->visualRect(cell).center());
            if (box->CurrentLine() != line)
                return script.Fail("the click did not select the row of data set " + std::to_string(kRec));
            QTest::keyClick(box->Grid(), Qt::Key_Return);
        });

    script.Step(
        "the chosen data set connected on page 2",
        [&] {
            TForm1* form = Wizard();
            return selectionHandled && form && form->DataConnected();
        },
        [&] {
            TForm1* form = Wizard();
            EXPECT_EQ(data::systemDef().DataPath, DataSetFolder(kRec));
            EXPECT_TRUE(form->DataInfoLines().contains(QString::fromStdString("会社名=" + DataSet(kRec).company)))
                << testing::PrintToString(form->DataInfoLines());
            EXPECT_EQ(DataSetStatus(kRec), "2") << "in use while connected";

            for (int i = 0; i < 5 && form->CurrentPageName() != "page4"; ++i)
                QTest::mouseClick(form->Button2, Qt::LeftButton);
            if (form->CurrentPageName() != "page4")
                return script.Fail("the output page did not come");
            QTest::mouseClick(form->BitBtn4a, Qt::LeftButton);
            EXPECT_EQ(form->Edit4a->text().toStdString(), wizardFile.string());
            QTest::mouseClick(form->Button2, Qt::LeftButton);
            if (form->CurrentPageName() != "page5")
                return script.Fail("the summary page did not follow the output page");
            // Finish: the run, its message and the window closing.
            QTest::mouseClick(form->Button2, Qt::LeftButton);
        });

    script.Start();
    const int closeCode = RunWizardProgram(std::move(options));

    ASSERT_TRUE(script.Failure().empty()) << script.Failure()
                                          << "; messages shown: " << testing::PrintToString(messages.Texts());
    ASSERT_TRUE(script.Done()) << "the wizard ended before the walk was done; messages: "
                               << testing::PrintToString(messages.Texts());
    EXPECT_EQ(closeCode, kCloseCreated);
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{"中間ファイルが作成されました。\r"});
    EXPECT_EQ(messages.shown[0].type, data::DialogType::Information);
    EXPECT_EQ(saveRequests.size(), 1u) << "the file was chosen through the save dialog";

    EXPECT_EQ(LogonRows(), "0") << "closing deletes the logon record";
    EXPECT_EQ(DataSetStatus(kRec), "1") << "the data set is free again";

    ASSERT_TRUE(fs::exists(wizardFile));
    const fs::path commandFile = root / "out" / "command.xml";
    std::ostringstream out, err;
    ASSERT_EQ(RunExportCommand({"--data-folder", DataSetFolder(kRec).string(), "--output", commandFile.string()}, out,
                               err),
              0)
        << err.str();
    const std::string written = readBytes(wizardFile);
    EXPECT_FALSE(written.empty());
    EXPECT_TRUE(written == readBytes(commandFile)) << "the wizard's file differs from the command-line exporter's";
}

} // namespace
