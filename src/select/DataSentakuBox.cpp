/*
 * Implements the data-selection dialog. build lays out the place row, the catalogue grid and the
 * function-key row once, and Prepare, which Execute runs before each modal showing, resets the
 * per-opening state and loads the operator's saved search and the catalogue rows. loadList fetches
 * rows from the list control, draw filters them into the grid model and keeps the same data set
 * current, and updateKeys recomputes which keys are live after each change of line or row.
 * ChooseCurrent and reject both run checkFolder and then done, which saves the sort, place and
 * data path once per opening, guarded by closing_. While RefreshList runs its progress loop, busy_
 * blocks choosing, sorting and refreshing.
 */
#include "select/DataSentakuBox.h"

#include "controls/MessageBoxes.h"
#include "controls/TMessageBox.h"
#include "controls/TxAnimeProgressDialog.h"
#include "data/DataInfomation.h"
#include "data/DataModule.h"
#include "data/SeihinVersionList.h"
#include "platform/Folders.h"
#include "platform/RegistryStore.h"
#include "select/DataFolderCheck.h"
#include "select/DataListRefresh.h"
#include "select/DataSentakuGridModel.h"
#include "select/DataSentakuRules.h"
#include "select/DataSyosaiInfoBox.h"
#include "select/OperatorLock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace rendo::select {
namespace {

using controls::MessageBoxes;
using controls::MessageResult;
using data::DialogType;

// Rows above the current one when the list opens.
constexpr int kRowsAboveCurrent = 6;
// Type-ahead keeps at most this many characters; later keys still restart the timer, but their
// characters are dropped.
constexpr int kTypeAheadMax = 8;
// Each key adds this much to the wait before the search runs, capped at kTypeAheadLimitMs. A first
// key waits 500 ms; a second key 200 ms later finds 300 ms left and waits min(800, 1000) = 800 ms;
// a third key soon after is held to 1000 ms.
constexpr int kTypeAheadStepMs = 500;
constexpr int kTypeAheadLimitMs = 1000;

// Indexed by Key. KeyLive treats a key as live when its text differs from kBareCaptions, and F1 to
// F8 read the same in both tables, so they can never be live.
const char* const kKeyCaptions[TDataSentakuBox::KeyCount] = {"ESC:ｷｬﾝｾﾙ", "F1:", "F2:", "F3:", "F4:",
                                                              "F5:",        "F6:", "F7:", "F8:", "F12:選択"};
const char* const kBareCaptions[TDataSentakuBox::KeyCount] = {"ESC:", "F1:", "F2:", "F3:", "F4:",
                                                              "F5:",  "F6:", "F7:", "F8:", "F12:"};

// A function-local static shared by every dialog in the process, so SetDataPlaceEditor works
// before any dialog exists; an empty function disables "設定".
DataPlaceEditor& placeEditor()
{
    static DataPlaceEditor editor;
    return editor;
}

// A colour of the source platform: red in the low byte.
QColor fromColorRef(std::uint32_t bgr)
{
    // Example: 0x123456 gives red 0x56, green 0x34 and blue 0x12; the top byte is ignored.
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// Fallback grid colours, used always in the server modes and in the local modes wherever the
// operator's setting is 0.
constexpr std::uint32_t kServerAlternate = 0xFFF0E1;
constexpr std::uint32_t kServerHighlight = 0x804000;

// Compares the generic_string forms of both paths without regard to case; no further normalisation
// is done, so a trailing separator on one side makes them differ.
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return QString::fromStdString(a.generic_string())
               .compare(QString::fromStdString(b.generic_string()), Qt::CaseInsensitive) == 0;
}

} // namespace

// The factory builds the dialog with the program's database module, so the framework can create it
// by name.
void RegisterDataSentakuBox()
{
    settings::RegisterParamForm(QString::fromUtf8(kDataSentakuFormName),
                           [](QWidget* owner) { return std::make_unique<TDataSentakuBox>(owner); });
}

void TDataSentakuBox::SetDataPlaceEditor(DataPlaceEditor editor)
{
    placeEditor() = std::move(editor);
}

// When data::DM() gives null, no list control is made, and Prepare later returns false.
TDataSentakuBox::TDataSentakuBox(QWidget* parent) : TDataSentakuBox(data::DM(), parent) {}

TDataSentakuBox::TDataSentakuBox(data::TDM* dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setWindowTitle(QStringLiteral("データ選択"));
    // Single-shot, so each burst of typing runs FinishTypeAhead once; addTypeAhead restarts it for
    // every key.
    typeAheadTimer_.setSingleShot(true);
    connect(&typeAheadTimer_, &QTimer::timeout, this, &TDataSentakuBox::FinishTypeAhead);
    // The widgets are built even without a database module; only the list control depends on dm_.
    build();
    if (dm_)
        list_ = std::make_unique<data::TDataSentakuListCtl>(*dm_);
}

TDataSentakuBox::~TDataSentakuBox() = default;

// --- Window ---------------------------------------------------------------------

void TDataSentakuBox::build()
{
    // Every widget that Prepare later shows, hides or fills is created here, once per dialog.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout;
    placeLabel_ = new QLabel(QStringLiteral("データの場所:"), this);
    placeBox_ = new QComboBox(this);
    placeBox_->setMinimumWidth(220);
    placeSetup_ = new QPushButton(QStringLiteral("設定"), this);
    autoShared_ = new QCheckBox(QStringLiteral("共有データの取得と保管を自動化する"), this);
    searchButton_ = new QPushButton(QStringLiteral("検索"), this);
    searchClearButton_ = new QPushButton(QStringLiteral("検索解除"), this);
    infoButton_ = new QPushButton(QStringLiteral("情報"), this);
    refreshButton_ = new QPushButton(QStringLiteral("更新"), this);
    top->addWidget(placeLabel_);
    top->addWidget(placeBox_);
    top->addWidget(placeSetup_);
    top->addWidget(autoShared_);
    top->addStretch(1);
    // Auto-default is off so that no button becomes the dialog's default and catches Return; the
    // grid's event filter handles Return itself.
    for (QPushButton* b : {searchButton_, searchClearButton_, infoButton_, refreshButton_}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(72);
        top->addWidget(b);
    }
    placeSetup_->setAutoDefault(false);
    layout->addLayout(top);

    model_ = new TDataSentakuGridModel(this);
    grid_ = new QTableView(this);
    grid_->setModel(model_);
    grid_->setItemDelegate(new TDataSentakuGridDelegate(grid_));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSortingEnabled(false);
    grid_->setWordWrap(false);
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setStretchLastSection(false);
    // Columns after ColSharedPicture stay hidden for good; Prepare then switches the lock and
    // shared-picture columns by mode.
    for (int c = 0; c < TDataSentakuGridModel::ColumnCount; ++c) {
        grid_->setColumnWidth(c, TDataSentakuGridModel::ColumnWidth(c));
        grid_->setColumnHidden(c, c > TDataSentakuGridModel::ColSharedPicture);
    }
    // The filter lets the dialog take Return and type-ahead characters before the table's own key
    // handling sees them.
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 1);

    // A floating label outside the layout; addTypeAhead positions it over the grid's top edge each
    // time.
    typeAheadBox_ = new QLabel(this);
    typeAheadBox_->setAutoFillBackground(true);
    typeAheadBox_->setStyleSheet(QStringLiteral("QLabel { background: #ffffc0; border: 1px solid #806000; "
                                                "padding: 1px 6px; }"));
    typeAheadBox_->hide();

    auto* keys = new QHBoxLayout;
    keys->setSpacing(2);
    for (int k = 0; k < KeyCount; ++k) {
        keys_[k] = new QPushButton(QString::fromUtf8(kKeyCaptions[k]), this);
        keys_[k]->setAutoDefault(false);
        // NoFocus keeps focus in the grid, so keys typed after clicking a button still reach the
        // event filter.
        keys_[k]->setFocusPolicy(Qt::NoFocus);
        keys->addWidget(keys_[k], 1);
    }
    layout->addLayout(keys);

    // Margins plus the visible columns before ColSharedPicture plus the scroll bar, never below
    // 900; e.g. 20 + 1000 of columns + 17 gives 1037.
    int width = 2 * 8 + 4;
    for (int c = 0; c <= TDataSentakuGridModel::ColSharedPicture - 1; ++c)
        width += TDataSentakuGridModel::ColumnWidth(c);
    resize(std::max(width + grid_->verticalScrollBar()->sizeHint().width(), 900), 560);

    // updateKeys always makes ESC live, so this check matters only if the caption has been changed
    // elsewhere.
    connect(keys_[KeyEsc], &QPushButton::clicked, this, [this] {
        if (KeyLive(KeyEsc))
            reject();
    });
    // ChooseCurrent repeats every liveness check itself, so a click needs no guard here.
    connect(keys_[KeyF12], &QPushButton::clicked, this, &TDataSentakuBox::ChooseCurrent);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && !busy_)
            ChooseCurrent();
    });
    // A single click acts only on the lock column in the server modes, where it toggles the row's
    // operator lock.
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && !busy_ && serverMode() && index.column() == TDataSentakuGridModel::ColLockPicture)
            ClickLockColumn(index.row());
    });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!busy_)
            SortByColumn(column);
    });
    // A change of current row changes whether F12 is live.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateKeys(); });
    connect(infoButton_, &QPushButton::clicked, this, &TDataSentakuBox::ShowDetails);
    connect(refreshButton_, &QPushButton::clicked, this, &TDataSentakuBox::RefreshList);
    connect(placeBox_, &QComboBox::activated, this, &TDataSentakuBox::placeChosen);
    connect(placeSetup_, &QPushButton::clicked, this, &TDataSentakuBox::editPlaces);
    // The flag goes straight into the system definition, so F12 for shared rows not yet fetched
    // changes at once; focus returns to the grid so typing still works.
    connect(autoShared_, &QCheckBox::toggled, this, [this](bool on) {
        if (dm_)
            dm_->Sys().SharedAutoTransfer = on;
        grid_->setFocus();
        updateKeys();
    });
}

// True only for client-server and server-computing; without a database module the dialog behaves
// as local.
bool TDataSentakuBox::serverMode() const
{
    if (!dm_)
        return false;
    const auto mode = dm_->Sys().Mode;
    return mode == data::DataMode::ClientServer || mode == data::DataMode::ServerComputing;
}

void TDataSentakuBox::applyColors()
{
    // In the local modes a setting of 0 means unset: the alternate and highlight colours then fall
    // back to the server ones, while the normal colour keeps the model's default.
    TDataSentakuGridModel::Colors colors;
    if (serverMode()) {
        colors.alternate = fromColorRef(kServerAlternate);
        colors.highlight = fromColorRef(kServerHighlight);
    } else {
        // The operator's own colours, where set.
        const auto& s = dm_->Settings();
        if (s.ClientColor1 != 0)
            colors.normal = fromColorRef(static_cast<std::uint32_t>(s.ClientColor1));
        colors.alternate = fromColorRef(s.ClientColor2 != 0 ? static_cast<std::uint32_t>(s.ClientColor2)
                                                            : kServerAlternate);
        colors.highlight = fromColorRef(s.ActiveColor != 0 ? static_cast<std::uint32_t>(s.ActiveColor)
                                                           : kServerHighlight);
    }
    model_->SetColors(colors);
    // The palette repeats the colours, so the selected row and the empty area match the model's
    // painting.
    QPalette p = grid_->palette();
    p.setColor(QPalette::Base, colors.normal);
    p.setColor(QPalette::Highlight, colors.highlight);
    p.setColor(QPalette::HighlightedText, colors.highlightText);
    grid_->setPalette(p);
}

// --- IParamForm --------------------------------------------------------------------

void TDataSentakuBox::SetParams(const QStringList& lines)
{
    // Only stored here; the fixed filter and the processing type take effect at the next Prepare.
    params_.Apply(lines);
    setWindowFlag(Qt::WindowStaysOnTopHint, params_.FormStyle == SentakuFormStyle::StayOnTop);
}

int TDataSentakuBox::Execute(bool modal)
{
    // A non-modal showing skips Prepare, so the grid shows whatever the last Prepare left, or
    // nothing.
    if (!modal) {
        show();
        return 1;
    }
    if (!Prepare()) {
        // Prepare failed before changing the title, so %s becomes "データ選択", as set in the
        // constructor.
        QString text = QString::fromUtf8(kMsgInitFailed);
        text.replace(QStringLiteral("%s"), windowTitle());
        MessageBoxes::Show(DialogType::Error, text.toStdString(), controls::kButtonsOK, parentWidget());
        return -1;
    }
    return exec();
}

// --- Opening ------------------------------------------------------------------------

bool TDataSentakuBox::Prepare()
{
    // Without a database module or a list control nothing is reset, and Execute reports -1.
    if (!dm_ || !list_)
        return false;
    data::TSystemDef& sys = dm_->Sys();
    const bool server = serverMode();
    setWindowTitle(server ? QStringLiteral("データ選択（サーバー）") : QStringLiteral("データ選択"));
    // Version names as the installed products name them.
    info_ = std::make_unique<data::TDataInfomation>(
        *dm_, sys.Mode, data::TSeihinVersionList(platform::RegistryStore(platform::registryStoreFile())));
    // The same dialog may be executed again after it closes, so all per-opening state is reset;
    // closing_ in particular must be false, or done would skip saving.
    rows_.clear();
    model_->SetRows(nullptr, {});
    openingPath_.clear();
    prepared_ = true;
    positioned_ = false;
    closing_ = false;
    busy_ = false;
    typeAhead_.clear();
    typeAheadBox_->hide();
    grid_->setEnabled(true);
    model_->SetCommonRoot(sys.DataFolder);
    applyColors();

    placeLabel_->setVisible(server);
    placeBox_->setVisible(server);
    placeSetup_->setVisible(server);
    autoShared_->setVisible(!server);
    grid_->setColumnHidden(TDataSentakuGridModel::ColLockPicture, !server);
    grid_->setColumnHidden(TDataSentakuGridModel::ColSharedPicture, server);
    if (server)
        fillPlaces();
    else
        placeRec_ = 0;
    // "設定" works only in the server modes and only with an editor installed.
    placeSetup_->setEnabled(server && static_cast<bool>(placeEditor()));

    // The operator's saved conditions; the caller's fixed filter replaces
    // them and keeps only their sort.
    const TDataKensakuRec saved = TDataKensakuStore(*dm_).Load(sys.OperatorKey, kListTypeDataSentaku);
    // An inactive saved search keeps only its sort; its conditions are cleared.
    search_ = saved;
    if (!search_.Active)
        search_.ClearConditions();
    // Example: with a saved SortKey 3 descending and a caller filter, the caller's conditions
    // apply, but the list still sorts by key 3 descending.
    if (params_.JyokenSet) {
        search_ = params_.Jyoken;
        search_.OpCode = sys.OperatorKey;
        search_.ListType = kListTypeDataSentaku;
        search_.SortKey = saved.SortKey;
        search_.Descending = saved.Descending;
    }
    // For kSyoriTypeOtherProgram both search buttons are off; "検索解除" also needs an active search.
    const bool otherProgram = params_.SyoriType == kSyoriTypeOtherProgram;
    searchButton_->setEnabled(!otherProgram);
    searchClearButton_->setEnabled(!otherProgram && search_.Active != 0);

    loadList();
    // The opening data path is remembered only when the list has rows, and reject restores only a
    // remembered path. The blocker stops setChecked from running the toggled handler, which would
    // write the flag back and move focus.
    if (!rows_.empty()) {
        const QSignalBlocker block(autoShared_);
        autoShared_->setChecked(dm_->Sys().SharedAutoTransfer);
        openingPath_ = sys.DataPath;
    }
    infoButton_->setEnabled(true);
    updateKeys();
    return true;
}

void TDataSentakuBox::fillPlaces()
{
    // If the stored place id is no longer listed, the first place is chosen and written back to
    // the system definition; with no places the combo index is -1 and placeRec_ becomes 0.
    places_.Load(*dm_);
    const QSignalBlocker block(placeBox_);
    placeBox_->clear();
    for (const DataPlace& p : places_.Places())
        placeBox_->addItem(QString::fromStdString(p.Name));
    int position = places_.PositionOf(dm_->Sys().DataPlaceId);
    if (position < 0 && places_.Count() > 0) {
        position = 0;
        dm_->Sys().DataPlaceId = places_.RecAt(0);
    }
    placeBox_->setCurrentIndex(position);
    placeRec_ = position < 0 ? 0 : places_.RecAt(position);
}

void TDataSentakuBox::placeChosen(int position)
{
    // Negative recs are ignored, as is re-choosing the place already loaded, so the catalogue
    // reloads only on a real change.
    const std::int32_t rec = places_.RecAt(position);
    if (rec < 0 || rec == placeRec_)
        return;
    placeRec_ = rec;
    dm_->Sys().DataPlaceId = rec;
    loadList();
    updateKeys();
}

void TDataSentakuBox::editPlaces()
{
    // Only a return of 1 counts. The current id is written first so fillPlaces keeps it if it
    // still exists, and the list reloads only when fillPlaces had to move to another place.
    if (!placeEditor() || placeEditor()(this) != 1)
        return;
    const std::int32_t before = placeRec_;
    dm_->Sys().DataPlaceId = before;
    fillPlaces();
    if (placeRec_ != before) {
        loadList();
        updateKeys();
    }
}

bool TDataSentakuBox::loadList()
{
    // Mode and place are set on each load because the place can change between loads; outside the
    // server modes the place is 0.
    list_->SetConnectKind(dm_->Sys().Mode);
    list_->SetDataPlace(serverMode() ? placeRec_ : 0);
    // When Execute fails, rows_ keeps its previous rows, and draw shows them again with the
    // current filter and sort.
    const bool loaded = list_->Execute(false, CatalogueSortCode(search_.SortKey), "", search_.Descending);
    if (loaded) {
        rows_ = list_->List();
        for (data::TDataSentakuRec& row : rows_)
            data::TDataSentakuListCtl::NumberChildren(row);
    }
    draw();
    return loaded;
}

void TDataSentakuBox::draw()
{
    // REC and ROWNO of the current row are taken before rebuilding, so after a sort or reload the
    // same line stays current; otherwise the first line, or none on an empty list.
    const data::TDataSentakuRec* current = currentRow();
    const std::int32_t rec = current ? current->REC : -1;
    const std::int32_t rowNo = current ? current->ROWNO : -1;

    std::vector<GridRow> shown;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const data::TDataSentakuRec& row = rows_[static_cast<std::size_t>(i)];
        // Rows with GASSAN above 2, or failing the search, are left out together with their
        // children; each kept row gives one line (child -1) followed by one line per child.
        if (row.GASSAN > 2 || !PassesFilter(row, search_))
            continue;
        shown.push_back({i, -1});
        for (int c = 0; c < static_cast<int>(row.Children.size()); ++c)
            shown.push_back({i, c});
    }
    model_->SetRows(&rows_, std::move(shown));
    model_->SetSort(search_.SortKey, search_.Descending);

    // The same data set stays current when the list is drawn again.
    int line = model_->rowCount() > 0 ? 0 : -1;
    for (int i = 0; i < model_->rowCount(); ++i) {
        const auto* row = model_->RowAt(i);
        if (row->REC == rec && row->ROWNO == rowNo) {
            line = i;
            break;
        }
    }
    SetCurrentLine(line);
}

void TDataSentakuBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Positioning happens only on the first showing after Prepare, so hiding and showing again
    // keeps the user's line.
    if (!prepared_ || positioned_)
        return;
    positioned_ = true;
    locateDataPath();
    grid_->setFocus();
}

void TDataSentakuBox::locateDataPath()
{
    const std::filesystem::path& path = dm_->Sys().DataPath;
    if (path.empty())
        return;
    for (int i = 0; i < model_->rowCount(); ++i) {
        const auto folder = FolderOfRow(*model_->RowAt(i));
        if (!folder.empty() && sameFolder(folder, path)) {
            SetCurrentLine(i);
            grid_->scrollTo(model_->index(std::max(i - kRowsAboveCurrent, 0), 0), QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

int TDataSentakuBox::CurrentLine() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TDataSentakuBox::SetCurrentLine(int line)
{
    // An out-of-range line, such as -1, clears the current index, and updateKeys then turns F12
    // off.
    if (line < 0 || line >= model_->rowCount()) {
        grid_->setCurrentIndex(QModelIndex());
    } else {
        grid_->setCurrentIndex(model_->index(line, TDataSentakuGridModel::ColCode));
        grid_->scrollTo(grid_->currentIndex());
    }
    updateKeys();
}

data::TDataSentakuRec* TDataSentakuBox::currentRow()
{
    // RowAt receives -1 when nothing is current; every caller checks the result for null.
    return model_->RowAt(CurrentLine());
}

// --- Keys ------------------------------------------------------------------------------

bool TDataSentakuBox::f12Live() const
{
    // F12 is live only with an enabled grid and a current row whose DATA_STATUS is not 1, the
    // value set when a folder check reports damage. Outside the server modes, a shared row not yet
    // fetched also needs automatic transfer on.
    if (!grid_->isEnabled() || !dm_)
        return false;
    const auto* row = model_->RowAt(CurrentLine());
    if (!row || row->DATA_STATUS == 1)
        return false;
    if (!serverMode() && IsSharedNotFetched(*row) && !dm_->Sys().SharedAutoTransfer)
        return false;
    return true;
}

void TDataSentakuBox::updateKeys()
{
    for (int k = 0; k < KeyCount; ++k) {
        // Processing type 3 has none of the data-management keys.
        const bool live = k == KeyEsc || (k == KeyF12 && f12Live());
        keys_[k]->setText(QString::fromUtf8(live ? kKeyCaptions[k] : kBareCaptions[k]));
        keys_[k]->setEnabled(live);
    }
}

bool TDataSentakuBox::KeyLive(Key key) const
{
    // Depends on updateKeys having set the full caption on exactly the live keys.
    return keys_[key]->text() != QString::fromUtf8(kBareCaptions[key]);
}

void TDataSentakuBox::keyPressEvent(QKeyEvent* event)
{
    // F12 is caught at dialog level so it works wherever focus is.
    if (event->key() == Qt::Key_F12) {
        ChooseCurrent();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TDataSentakuBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and Enter in the grid are always consumed, so they never reach the dialog's
        // default handling; they choose only when a line is current.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (model_->rowCount() > 0 && CurrentLine() >= 0)
                ChooseCurrent();
            return true;
        }
        const QString text = key->text();
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // Only printable ASCII from '!' to '~' without Ctrl, Alt or Meta feeds the type-ahead, and
        // only when the grid has lines; space and all other keys go on to the table.
        if (plain && text.size() == 1 && text.at(0).unicode() > 0x20 && text.at(0).unicode() < 0x7F &&
            model_->rowCount() > 0) {
            addTypeAhead(text.at(0));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDataSentakuBox::addTypeAhead(QChar c)
{
    if (typeAhead_.size() < kTypeAheadMax)
        typeAhead_ += c;
    typeAheadBox_->setText(typeAhead_);
    typeAheadBox_->adjustSize();
    const QRect g = grid_->geometry();
    // A tenth of the grid width in, sitting just above the grid, but never above the dialog's top
    // edge.
    typeAheadBox_->move(g.left() + g.width() / 10, std::max(g.top() - typeAheadBox_->height(), 0));
    typeAheadBox_->show();
    typeAheadBox_->raise();
    const int remaining = typeAheadTimer_.isActive() ? typeAheadTimer_.remainingTime() : 0;
    typeAheadTimer_.start(std::min(remaining + kTypeAheadStepMs, kTypeAheadLimitMs));
}

void TDataSentakuBox::FinishTypeAhead()
{
    typeAheadTimer_.stop();
    // The buffer and the hint are cleared whether or not a match is found; a result below 0 leaves
    // the current line as it is.
    const std::string prefix = typeAhead_.toStdString();
    typeAhead_.clear();
    typeAheadBox_->hide();
    const int line = FindByCodePrefix(model_->Codes(), CurrentLine(), prefix);
    if (line >= 0)
        SetCurrentLine(line);
}

// --- Choosing and closing -----------------------------------------------------------

void TDataSentakuBox::showNotice(const SentakuNotice& notice)
{
    switch (notice.kind) {
    case SentakuNotice::Kind::Error:
        MessageBoxes::Show(DialogType::Error, notice.text, controls::kButtonsOK, this);
        break;
    case SentakuNotice::Kind::Warning:
        MessageBoxes::Show(DialogType::Warning, notice.text, controls::kButtonsOK, this);
        break;
    case SentakuNotice::Kind::Information:
        MessageBoxes::Show(DialogType::Information, notice.text, controls::kButtonsOK, this);
        break;
    // Status lists use the multi-line message box, with the text converted for display and one
    // entry per line.
    case SentakuNotice::Kind::StatusList: {
        controls::TMessageBoxRec box;
        box.Style = controls::TMessageBoxRec::kOkOnly;
        box.Caption = QString::fromStdString(notice.title);
        box.Text = controls::MessageBoxes::DisplayText(notice.text);
        for (const std::string& line : notice.lines)
            box.Lines << QString::fromStdString(line);
        controls::TMessageBox::Execute(box, this);
        break;
    }
    }
}

FolderOutcome TDataSentakuBox::checkFolder(const std::filesystem::path& folder)
{
    try {
        // A fresh checker is made for each call and reports through showNotice. On an exception
        // the message is shown and the data-check hook decides: 1 gives Refused, anything else
        // Damaged.
        TDataFolderCheck check(*dm_, *info_, [this](const SentakuNotice& n) { showNotice(n); });
        check.SetSyoriType(params_.SyoriType);
        return check.Check(folder);
    } catch (const std::exception& e) {
        MessageBoxes::Show(DialogType::Error, e.what(), controls::kButtonsOK, this);
        return dm_->CallDataCheckHook(dm_->Sys().ServerName, folder, false, false) == 1 ? FolderOutcome::Refused
                                                                                         : FolderOutcome::Damaged;
    }
}

void TDataSentakuBox::ChooseCurrent()
{
    if (!prepared_ || busy_ || !KeyLive(KeyF12) || !f12Live())
        return;
    data::TDataSentakuRec* row = currentRow();
    if (!row)
        return;
    // Reset before each check, so a value left by an earlier check does not carry over.
    dm_->Sys().DamagedFlag = false;
    // f12Live lets this case through in the server modes, so the warning appears only there.
    if (IsSharedNotFetched(*row) && !dm_->Sys().SharedAutoTransfer) {
        MessageBoxes::Show(DialogType::Warning, kMsgSharedNotFetched, controls::kButtonsOK, this);
        return;
    }
    const std::filesystem::path folder = FolderOfRow(*row);
    const int line = CurrentLine();
    // Exists stores the data path and catalogue folder and closes with 1; Damaged sets DATA_STATUS
    // 1, which turns F12 off for that row; other outcomes leave the dialog open.
    switch (checkFolder(folder)) {
    case FolderOutcome::Exists:
        dm_->Sys().DataPath = folder;
        dm_->Sys().CatalogFolder = row->PASNAME;
        done(1);
        return;
    case FolderOutcome::Damaged:
        row->DATA_STATUS = 1;
        model_->LineChanged(line);
        break;
    default:
        break;
    }
    updateKeys();
}

void TDataSentakuBox::reject()
{
    if (closing_)
        return;
    // Cancelling re-checks the data set that was current at opening. If it exists, it becomes the
    // data path again, and the catalogue folder comes from the last matching row; if it is
    // missing, the user is told. done(2) follows in every case.
    if (prepared_ && dm_ && !openingPath_.empty()) {
        switch (checkFolder(openingPath_)) {
        case FolderOutcome::Exists:
            dm_->Sys().DataPath = openingPath_;
            for (const data::TDataSentakuRec& row : rows_)
                if (sameFolder(FolderOfRow(row), openingPath_))
                    dm_->Sys().CatalogFolder = row.PASNAME;
            break;
        case FolderOutcome::Missing:
            MessageBoxes::Show(DialogType::Information, kMsgPreviousDeleted, controls::kButtonsOK, this);
            break;
        default:
            break;
        }
    }
    done(2);
}

void TDataSentakuBox::done(int result)
{
    // closing_ makes the save run once, even though reject and ChooseCurrent both end in done, and
    // stops a second reject from checking again.
    if (prepared_ && !closing_) {
        closing_ = true;
        typeAheadTimer_.stop();
        saveOnClose();
    }
    QDialog::done(result);
}

void TDataSentakuBox::saveOnClose()
{
    if (!dm_)
        return;
    data::TSystemDef& sys = dm_->Sys();
    // Only the sort is stored, through SaveSort, under the operator key and this list type.
    TDataKensakuRec sort = search_;
    sort.OpCode = sys.OperatorKey;
    sort.ListType = kListTypeDataSentaku;
    TDataKensakuStore(*dm_).SaveSort(sort);
    dm_->Sys().DataPlaceId = serverMode() ? placeRec_ : 0;
    // For processing types 2 and 5 the chosen data path is not written into the settings file.
    if (params_.SyoriType != 2 && params_.SyoriType != 5) {
        dm_->Settings().DataDir = sys.DataPath;
        dm_->fnPutSysDef();
    }
}

// --- List maintenance ---------------------------------------------------------------

void TDataSentakuBox::SortByColumn(int column)
{
    // Only columns ColNo to ColVersion sort. Clicking the current sort column flips the direction,
    // and any other column starts ascending: with column 2 ascending, clicking 2 gives descending,
    // then clicking 4 gives 4 ascending.
    if (!prepared_ || column < TDataSentakuGridModel::ColNo || column > TDataSentakuGridModel::ColVersion)
        return;
    if (column == search_.SortKey) {
        search_.Descending = !search_.Descending;
    } else {
        search_.SortKey = column;
        search_.Descending = false;
    }
    loadList();
}

void TDataSentakuBox::ClickLockColumn(int line)
{
    if (!prepared_ || !serverMode())
        return;
    data::TDataSentakuRec* row = model_->RowAt(line);
    if (!row)
        return;
    // The row is repainted after the toggle whatever its outcome.
    TOperatorLock lock(*dm_, *info_, *list_, [this](const SentakuNotice& n) { showNotice(n); });
    lock.Toggle(*row);
    model_->LineChanged(line);
    updateKeys();
}

void TDataSentakuBox::ShowDetails()
{
    if (!prepared_)
        return;
    if (!grid_->isEnabled()) {
        MessageBoxes::Show(DialogType::Information, kMsgListNotResponding, controls::kButtonsOK, this);
        return;
    }
    const int line = CurrentLine();
    data::TDataSentakuRec* row = currentRow();
    if (!row)
        return;
    const std::filesystem::path folder = DataFolderOf(*row);
    // Before the window opens, a row that has a folder and a KISHU value and is not yet marked is
    // run through the data-check hook; any answer but 1 marks it with DATA_STATUS 1.
    if (!folder.empty() && !row->KISHU.isNull() && row->DATA_STATUS != 1 &&
        dm_->CallDataCheckHook(dm_->Sys().ServerName, folder, false, false) != 1) {
        row->DATA_STATUS = 1;
        model_->LineChanged(line);
        updateKeys();
    }
    DataSyosaiParams params;
    params.Row = *row;
    params.Folder = folder;
    params.UpdateLock = row->UPDATE_LOCK;
    params.ListName = row->ENTTEXT;
    // In the local modes a shared row not yet fetched is shown read-only.
    params.ReadOnly = !serverMode() && IsSharedNotFetched(*row);
    TDataSyosaiInfoBox details(*dm_, *info_, DataSyosaiOptions{}, this);
    const bool confirmed = details.Execute(params) == 1;
    const DataSyosaiResult& answer = details.Result();

    bool write = false;
    if (confirmed) {
        ApplyDataSyosaiResult(*dm_, *info_, params, answer);
        if (answer.ListName != row->ENTTEXT || answer.UpdateLock != row->UPDATE_LOCK) {
            row->ENTTEXT = answer.ListName;
            row->UPDATE_LOCK = answer.UpdateLock;
            // Member rows keep the first three characters of ReadName and append the new name:
            // "ABCold" with name "new" becomes "ABCnew".
            if (row->IsMember() && row->ReadName.size() >= 3)
                row->ReadName = row->ReadName.substr(0, 3) + answer.ListName;
            write = true;
        }
        if (answer.ClearStatus) {
            row->DATALOCK = 0;
            write = true;
        }
    }
    // Rebuilt is honoured even when the window was not confirmed.
    if (answer.Rebuilt) {
        row->DATA_STATUS = 0;
        write = true;
    }
    // The row is written back to the catalogue only when something changed; the line is repainted
    // in every case, since the check above may have marked it.
    if (write)
        list_->UpdateDataListRecord(*row, false, true);
    model_->LineChanged(line);
    updateKeys();
}

void TDataSentakuBox::RefreshList()
{
    if (!prepared_ || busy_)
        return;
    if (!grid_->isEnabled()) {
        MessageBoxes::Show(DialogType::Information, kMsgListNotResponding, controls::kButtonsOK, this);
        return;
    }
    if (MessageBoxes::Show(DialogType::Confirmation, kMsgAskListUpdate, controls::kButtonsOKCancel, this) !=
        MessageResult::OK)
        return;

    // While busy_ is set, choosing, sorting, lock clicks and a second refresh are ignored,
    // although processEvents keeps the window responsive.
    busy_ = true;
    controls::TxAnimeProgressDialog progress(this);
    progress.SetCaption(QStringLiteral("更新中"));
    progress.SetInfoLabel(QStringLiteral("データリストの更新中…"));
    progress.SetAviFile(controls::TxAnimeProgressDialog::AviFileFor(dm_->Sys().ProgramFolder));
    progress.SetCancelBtnShow(true);
    progress.Show(this);

    // In the server modes the catalogue is reloaded first; the refresh then works on the lines
    // currently shown, in display order.
    if (serverMode())
        loadList();
    std::vector<data::TDataSentakuRec*> rows;
    for (int i = 0; i < model_->rowCount(); ++i)
        rows.push_back(model_->RowAt(i));
    TDataListRefresh refresh(*dm_, *info_, *list_);
    // The callback shows each line number, pumps events so the cancel button can be pressed, and
    // returns false once it has been.
    refresh.Run(rows, [&](int number) {
        progress.SetInfoLabel(QStringLiteral("データリスト（%1行目）の更新中…").arg(number));
        QCoreApplication::processEvents();
        return !progress.Cancelled();
    });
    progress.Hide();
    busy_ = false;
    // Every line is repainted, since the refresh may have changed any row in place.
    model_->AllChanged();
    updateKeys();
}

} // namespace rendo::select
