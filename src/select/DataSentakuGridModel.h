#pragma once
// The grid of the data selection: one line per shown catalogue row, members
// of a combined data set right below their parent. Columns 7 and 8 carry the
// lock and shared pictures; columns 9 to 16 keep values for the dialog and
// are hidden.

#include "data/DataSentakuListCtl.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <filesystem>
#include <string>
#include <vector>

namespace rendo::select {

// A shown line: the index of its parent row and, for a member, of the member.
struct GridRow {
    int parent = 0;
    int child = -1;
};

class TDataSentakuGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColNo = 0,
        ColCode,
        ColName,
        ColNendo,
        ColKikan,
        ColFolder,
        ColVersion,
        ColLockPicture,   // server modes
        ColSharedPicture, // stand-alone mode
        ColLockOperator,
        ColFetched,       // 1 when the shared data is fetched
        ColVersionTriple,
        ColUpdateMark,    // 1: update locked and older than this program's schema
        ColGassan,
        ColRowIndex,
        ColChildIndex,
        ColDataStatus,
        ColumnCount
    };
    // Width of each column as it is shown.
    static int ColumnWidth(int column);
    // Black or white, whichever contrasts more with `background`.
    static QColor ReadableTextOn(const QColor& background);

    struct Colors {
        QColor normal{Qt::white};
        QColor alternate;
        QColor highlight;
        QColor highlightText{Qt::white};
    };
    static const QColor kDamagedColor;
    // Background of a damaged line while it is the current one.
    static const QColor kDamagedCurrentColor;
    static const QColor kUpdateLockedColor;

    explicit TDataSentakuGridModel(QObject* parent = nullptr);

    // The rows live with the caller for as long as they are shown.
    void SetRows(std::vector<data::TDataSentakuRec>* rows, std::vector<GridRow> shown);
    void SetColors(const Colors& colors) { colors_ = colors; }
    const Colors& GetColors() const { return colors_; }
    // Folders below it are shown with "~".
    void SetCommonRoot(std::filesystem::path root) { commonRoot_ = std::move(root); }
    void SetSort(int sortKey, bool descending);

    data::TDataSentakuRec* RowAt(int line);
    const data::TDataSentakuRec* RowAt(int line) const;
    const std::vector<GridRow>& Lines() const { return shown_; }
    // The data codes of the lines, for the type-ahead search.
    std::vector<std::string> Codes() const;
    // Redraws one line after its row changed.
    void LineChanged(int line);
    void AllChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QPixmap LockPicture();
    static QPixmap FetchedPicture();

private:
    QString text(const data::TDataSentakuRec& row, const GridRow& line, int column) const;

    std::vector<data::TDataSentakuRec>* rows_ = nullptr;
    std::vector<GridRow> shown_;
    Colors colors_;
    std::filesystem::path commonRoot_;
    int sortColumn_ = 0;
    bool descending_ = false;
};

// Keeps the grey text of update-locked rows also on the current line, and
// shows a damaged current line white on dark red.
class TDataSentakuGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace rendo::select
