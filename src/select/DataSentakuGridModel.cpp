#include "select/DataSentakuGridModel.h"

#include "select/DataSentakuRules.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace rendo::select {
namespace {

constexpr int kWidths[TDataSentakuGridModel::ColumnCount] = {40, 70, 248, 80, 180, 200, 90, 32, 32,
                                                             32, 32, 90, 32, 32, 0,  0,   32};

const char* const kHeaders[TDataSentakuGridModel::ColumnCount] = {
    "No", "コード", "データ名  ", "会計年度", "会計期間", "データフォルダ", "バージョン", "鍵", "共有",
    "鍵", "共有", "バージョン", "データ更新", "合算区分", "", "", "データステータス"};

bool emptySlot(const data::TDataSentakuRec& row)
{
    return IsBlankRow(row) || IsEmptySharedSlot(row);
}

} // namespace

const QColor TDataSentakuGridModel::kDamagedColor{0xFF, 0x00, 0x00};
const QColor TDataSentakuGridModel::kDamagedCurrentColor{0xA8, 0x00, 0x00};
const QColor TDataSentakuGridModel::kUpdateLockedColor{0x80, 0x80, 0x80};

QColor TDataSentakuGridModel::ReadableTextOn(const QColor& background)
{
    // Relative luminance as contrast ratios count it.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double l = 0.2126 * channel(background.redF()) + 0.7152 * channel(background.greenF()) +
                     0.0722 * channel(background.blueF());
    const double onWhite = 1.05 / (l + 0.05);
    const double onBlack = (l + 0.05) / 0.05;
    return onBlack > onWhite ? QColor(Qt::black) : QColor(Qt::white);
}

int TDataSentakuGridModel::ColumnWidth(int column)
{
    return column >= 0 && column < ColumnCount ? kWidths[column] : 0;
}

TDataSentakuGridModel::TDataSentakuGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDataSentakuGridModel::SetRows(std::vector<data::TDataSentakuRec>* rows, std::vector<GridRow> shown)
{
    beginResetModel();
    rows_ = rows;
    shown_ = rows ? std::move(shown) : std::vector<GridRow>();
    endResetModel();
}

void TDataSentakuGridModel::SetSort(int sortKey, bool descending)
{
    sortColumn_ = sortKey >= 0 && sortKey <= ColVersion ? sortKey : 0;
    descending_ = descending;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

data::TDataSentakuRec* TDataSentakuGridModel::RowAt(int line)
{
    return const_cast<data::TDataSentakuRec*>(std::as_const(*this).RowAt(line));
}

const data::TDataSentakuRec* TDataSentakuGridModel::RowAt(int line) const
{
    if (!rows_ || line < 0 || line >= static_cast<int>(shown_.size()))
        return nullptr;
    const GridRow& g = shown_[static_cast<std::size_t>(line)];
    if (g.parent < 0 || g.parent >= static_cast<int>(rows_->size()))
        return nullptr;
    const data::TDataSentakuRec& parent = (*rows_)[static_cast<std::size_t>(g.parent)];
    if (g.child < 0)
        return &parent;
    if (g.child >= static_cast<int>(parent.Children.size()))
        return nullptr;
    return &parent.Children[static_cast<std::size_t>(g.child)];
}

std::vector<std::string> TDataSentakuGridModel::Codes() const
{
    std::vector<std::string> codes;
    codes.reserve(shown_.size());
    for (int i = 0; i < static_cast<int>(shown_.size()); ++i) {
        const auto* row = RowAt(i);
        codes.push_back(row ? row->DATACODE : std::string());
    }
    return codes;
}

void TDataSentakuGridModel::LineChanged(int line)
{
    if (line >= 0 && line < rowCount())
        emit dataChanged(index(line, 0), index(line, ColumnCount - 1));
}

void TDataSentakuGridModel::AllChanged()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int TDataSentakuGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int TDataSentakuGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TDataSentakuGridModel::text(const data::TDataSentakuRec& row, const GridRow& line, int column) const
{
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    switch (column) {
    case ColNo:
        return line.child < 0 ? QString::number(row.REC) : QString();
    case ColCode:
        return q(row.DATACODE);
    case ColName:
        return q(DisplayName(row));
    case ColNendo:
        return emptySlot(row) ? QString() : QStringLiteral("%1 期").arg(row.NENDO);
    case ColKikan:
        return emptySlot(row) ? QString() : q(row.KikanText);
    case ColFolder:
        return q(FolderForDisplay(row.PASNAME, commonRoot_));
    case ColVersion:
        return q(row.VER_TEXT);
    case ColLockOperator:
        return QString::number(row.DATALOCK);
    case ColFetched:
        return QString::number(row.KYOYULOCK == 1 ? 1 : 0);
    case ColVersionTriple:
        return q(VersionTriple(row));
    case ColUpdateMark:
        return QString::number(IsUpdateLockedAndOld(row) ? 1 : 0);
    case ColGassan:
        return QString::number(row.GASSAN);
    case ColRowIndex:
        return QString::number(line.parent);
    case ColChildIndex:
        return line.child < 0 ? QString() : QString::number(line.child);
    case ColDataStatus:
        return QString::number(row.DATA_STATUS);
    default:
        return {};
    }
}

QVariant TDataSentakuGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const auto* row = RowAt(index.row());
    if (!row)
        return {};
    const GridRow& line = shown_[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(*row, line, column);
    case Qt::DecorationRole:
        if (column == ColLockPicture && row->DATALOCK != 0)
            return LockPicture();
        if (column == ColSharedPicture && row->NETDRIVE == 1)
            return row->KYOYULOCK == 1 ? FetchedPicture() : LockPicture();
        return {};
    case Qt::TextAlignmentRole:
        switch (column) {
        case ColNo:
        case ColNendo:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        case ColLockPicture:
        case ColSharedPicture:
            return QVariant::fromValue(Qt::AlignCenter);
        default:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case Qt::BackgroundRole:
        if (index.row() % 2 == 1 && colors_.alternate.isValid())
            return colors_.alternate;
        return colors_.normal;
    case Qt::ForegroundRole:
        if (row->DATA_STATUS == 1)
            return kDamagedColor;
        if (IsUpdateLockedAndOld(*row))
            return kUpdateLockedColor;
        return {};
    case Qt::ToolTipRole:
        if (column == ColFolder)
            return QString::fromStdString(row->PASNAME);
        return {};
    default:
        return {};
    }
}

QVariant TDataSentakuGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        QString header = QString::fromUtf8(kHeaders[section]);
        if (section == sortColumn_)
            header += QString::fromUtf8(descending_ ? "▼" : "▲");
        return header;
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags TDataSentakuGridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QPixmap TDataSentakuGridModel::LockPicture()
{
    static const QPixmap picture = [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.6));
        g.setBrush(Qt::NoBrush);
        g.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
        g.drawLine(QPointF(4.5, 6), QPointF(4.5, 8));
        g.drawLine(QPointF(11.5, 6), QPointF(11.5, 8));
        g.setPen(QPen(QColor(0x8a, 0x6d, 0x00), 1));
        g.setBrush(QColor(0xf2, 0xc0, 0x30));
        g.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0x5a, 0x46, 0x00));
        g.drawEllipse(QRectF(7, 9.5, 2, 2));
        g.drawRect(QRectF(7.5, 10.5, 1, 2.5));
        return p;
    }();
    return picture;
}

QPixmap TDataSentakuGridModel::FetchedPicture()
{
    static const QPixmap picture = [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        // A folder with an arrow into it: the data is on this computer.
        g.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 1));
        g.setBrush(QColor(0xa5, 0xd6, 0xa7));
        QPainterPath folder;
        folder.moveTo(1.5, 5.5);
        folder.lineTo(6, 5.5);
        folder.lineTo(7.5, 7);
        folder.lineTo(14.5, 7);
        folder.lineTo(14.5, 14.5);
        folder.lineTo(1.5, 14.5);
        folder.closeSubpath();
        g.drawPath(folder);
        g.setPen(QPen(QColor(0x1b, 0x5e, 0x20), 1.8));
        g.drawLine(QPointF(8, 1), QPointF(8, 11));
        g.drawLine(QPointF(5, 8), QPointF(8, 11));
        g.drawLine(QPointF(11, 8), QPointF(8, 11));
        return p;
    }();
    return picture;
}

void TDataSentakuGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant fg = index.data(Qt::ForegroundRole);
    if (!fg.canConvert<QColor>() || !fg.value<QColor>().isValid())
        return;
    const QColor text = fg.value<QColor>();
    if (text == TDataSentakuGridModel::kDamagedColor) {
        // Red text on the highlight is unreadable: the current damaged line
        // turns the other way round, white on dark red.
        option->palette.setColor(QPalette::Highlight, TDataSentakuGridModel::kDamagedCurrentColor);
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
        return;
    }
    option->palette.setColor(QPalette::HighlightedText, text);
}

} // namespace rendo::select
