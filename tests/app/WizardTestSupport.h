#pragma once
// What the wizard's widget tests share: the folders and environment of one
// test, a demo installation, the messages the window shows (answered from a
// queue), a stand-in for the data selection dialog and exporters of the
// variants this program does not build.

#include "demo/DemoInstallation.h"
#include "settings/FrameworkHooks.h"
#include "app/MainForm.h"
#include "controls/MessageBoxes.h"
#include "controls/TxWizard.h"
#include "data/SystemDef.h"
#include "export/ComDataExport.h"
#include "support/TempFolder.h"
#include "support/TestDatabases.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

// Readable failure messages for Qt's texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}

namespace rendo::test {

namespace fs = std::filesystem;

// Every message the window shows, in order; questions are answered from
// `answers`, else with their first button.
class MessageLog {
public:
    std::vector<controls::MessageRequest> shown;
    std::deque<controls::MessageResult> answers;

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& m : shown)
            texts.push_back(m.text);
        return texts;
    }
    bool Has(const std::string& text) const
    {
        return std::any_of(shown.begin(), shown.end(), [&](const auto& m) { return m.text == text; });
    }

private:
    controls::ScopedMessageInterceptor scope_{[this](const controls::MessageRequest& r) {
        shown.push_back(r);
        if (!answers.empty()) {
            const auto a = answers.front();
            answers.pop_front();
            return a;
        }
        const auto order = r.buttons.InOrder();
        return order.empty() ? controls::MessageResult::OK : controls::MessageButtonResult(order.front());
    }};
};

// An exporter of another variant code: the pages and rules of the window
// are those of the variant; its data section is empty.
class VariantExporter : public exporter::TComDataExport {
public:
    VariantExporter(const exporter::ExporterEnvironment& env, const std::string& file, std::int32_t functionId,
                    const std::string& variant)
        : TComDataExport(env, file, functionId)
    {
        FVariantCode = variant;
        FTaxKind = variant.find("ST") != std::string::npos ? 2 : variant.find("SY") != std::string::npos ? 0 : 1;
        if (variant == "SY")
            FGyoumuPrefix = "SY26";
    }
    void SetDataNode(exporter::TXmlSaveDoc&) override {}
};

inline app::WizardOptions::ExporterFactory VariantFactory(const std::string& variant, std::string programVersion = "")
{
    return [variant, programVersion](const exporter::ExporterEnvironment& env, const std::string& file,
                                     std::int32_t functionId, data::TDM&) {
        auto e = std::make_unique<VariantExporter>(env, file, functionId, variant);
        if (!programVersion.empty())
            e->FProgramVer = programVersion;
        return std::unique_ptr<exporter::TComDataExport>(std::move(e));
    };
}

// Stands in for the data selection dialog: "chooses" a folder.
class FakeDataSelection : public settings::IParamForm {
public:
    FakeDataSelection(fs::path folder, int result, QStringList* params)
        : folder_(std::move(folder)), result_(result), params_(params)
    {
    }
    void SetParams(const QStringList& params) override
    {
        if (params_)
            *params_ = params;
    }
    int Execute(bool) override
    {
        if (result_ == 1)
            data::systemDef().DataPath = folder_;
        return result_;
    }

private:
    fs::path folder_;
    int result_;
    QStringList* params_;
};

class WizardFixture : public ::testing::Test {
protected:
    TempFolder root;
    ScopedEnv appData{"RENDO_COMMON_APPDATA", (root / "common").string()};
    ScopedEnv registry{"RENDO_REGISTRY", (root / "registry.ini").string()};
    ScopedEnv documents{"RENDO_DOCUMENTS", (root / "docs").string()};
    ScopedEnv lockDir{"RENDO_LOCK_DIR", (root / "locks").string()};
    ScopedEnv callerDir{"RENDO_CALLER_DIR", (root / "caller").string()};
    ScopedEnv temp{"TEMP", (root / "temp").string()};
    ScopedEnv noOperator{"RENDO_WIZARD_OPERATOR", ""};
    demo::DemoReport demo;
    MessageLog messages;
    // Data selections made through ChooseDataSet see these arguments.
    QStringList selectionParams;

    void SetUp() override
    {
        for (const char* folder : {"docs", "temp", "out"})
            fs::create_directories(root / folder);
        fs::create_directories(root / "caller");
        ::chmod((root / "caller").c_str(), 0700);
        data::systemDef() = data::TSystemDef{};
    }

    void TearDown() override { data::systemDef() = data::TSystemDef{}; }

    // A stand-alone installation with eight data sets of a few assets each.
    void BuildDemo()
    {
        demo::DemoOptions o;
        o.root = root / "common";
        o.registryFile = root / "registry.ini";
        o.sqlFolder = RENDO_SQL_DIR;
        o.settings = {embeddedParams("").user, "unused"};
        o.assets = 12;
        const fs::path empty = root / "empty";
        createSystemDatabase(empty / "system.fdb");
        createDataSetDatabase(empty / "current.fdb", true);
        createDataSetDatabase(empty / "older.fdb", false);
        o.emptyDatabases = demo::DemoEmptyDatabases{empty / "system.fdb", empty / "current.fdb", empty / "older.fdb"};
        demo = demo::BuildDemoInstallation(o);
    }

    const fs::path& DataSetFolder(int rec) const
    {
        for (const auto& d : demo.dataSets)
            if (d.rec == rec)
                return d.folder;
        throw std::runtime_error("no such demo data set");
    }

    static app::WizardOptions Options(std::vector<std::string> args = {},
                                      app::WizardOptions::ExporterFactory factory = {})
    {
        app::WizardOptions o;
        o.programFile = RENDO_WIZARD_EXE;
        o.arguments = std::move(args);
        o.exporterFactory = std::move(factory);
        o.logonOnShow = false;
        o.saveDialog = [](QWidget*, const app::SaveDialogRequest&) { return QString(); };
        return o;
    }

    // Created and initialised; nobody logged on yet.
    std::unique_ptr<app::TForm1> Created(app::WizardOptions options)
    {
        auto form = std::make_unique<app::TForm1>(std::move(options));
        EXPECT_TRUE(form->FormCreate()) << ::testing::PrintToString(messages.Texts());
        EXPECT_TRUE(form->Initialize()) << ::testing::PrintToString(messages.Texts());
        return form;
    }

    // Created, initialised and logged on as operator 10 of the demo installation.
    std::unique_ptr<app::TForm1> Started(app::WizardOptions options)
    {
        auto form = Created(std::move(options));
        ScopedEnv op("RENDO_WIZARD_OPERATOR", "10");
        ScopedEnv password("RENDO_WIZARD_PASSWORD", "yamada10");
        EXPECT_TRUE(form->FormFirstShow());
        return form;
    }

    // Presses the data selection button with the stand-in dialog choosing `folder`.
    void Choose(app::TForm1& form, const fs::path& folder, int result = 1)
    {
        settings::ScopedParamForm dialog("SzDataSenkaku", [&, folder, result](QWidget*) {
            return std::make_unique<FakeDataSelection>(folder, result, &selectionParams);
        });
        form.btnDataSentaku->click();
    }

    static void Next(app::TForm1& form) { form.Button2->click(); }
    static void Back(app::TForm1& form) { form.Button1->click(); }
};

} // namespace rendo::test
