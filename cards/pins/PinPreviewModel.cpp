/*
 * Feeds a table view straight from a borrowed import result, without building items. SetResult
 * swaps the pointer inside a model reset; from then on the row and column counts, the cells and
 * the headers are computed from that result on request. Text turns a position into a string, and
 * data passes it on for the display role. Without a result the model has no rows and no columns.
 */
#include "cards/pins/PinPreviewModel.h"

#include "core/text/AmountFormat.h"

namespace {

const QStringList& FixedColumns()
{
    static const QStringList fixed = {
        QStringLiteral("№ п/п"),          QStringLiteral("Код эмитента"),     QStringLiteral("Название эмитента"),
        QStringLiteral("Код сервиса"),    QStringLiteral("Название сервиса"), QStringLiteral("Счет"),
        QStringLiteral("Код магазина"),   QStringLiteral("Название магазина"), QStringLiteral("Код номинала"),
        QStringLiteral("Название номинала"), QStringLiteral("№ пина в системе учета магазина"), QStringLiteral("Цена"),
    };
    return fixed;
}

} // namespace

const QList<int>& TPinPreviewModel::HiddenColumns()
{
    // Positions in FixedColumns() and in the switch of Text; all three have to change together.
    static const QList<int> hidden = {1, 3, 6, 8};
    return hidden;
}

TPinPreviewModel::TPinPreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void TPinPreviewModel::SetResult(const TXMLResult* result)
{
    // The pointer changes between the two reset calls, so that attached views drop their old
    // indexes and ask for the counts again.
    beginResetModel();
    FResult = result;
    endResetModel();
}

int TPinPreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !FResult ? 0 : int(FResult->pins.size());
}

int TPinPreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !FResult ? 0 : int(FixedColumns().size() + FResult->field_codes.size());
}

QString TPinPreviewModel::Text(int row, int column) const
{
    if (!FResult || row < 0 || row >= FResult->pins.size())
        return QString();
    const TXMLResult& r = *FResult;
    const TPinCodes& p = r.pins;
    switch (column) {
    case 0: return QString::number(row + 1);
    case 1: return r.emitent_code;
    case 2: return r.emitent_name;
    case 3: return r.service_code;
    case 4: return r.service_name;
    case 5: return r.zenk;
    case 6: return r.shop_code;
    case 7: return r.shop_name;
    case 8: return p.Value(row, TPinCodes::NominalCode);
    case 9: return p.Value(row, TPinCodes::NominalName);
    case 10: return p.Value(row, TPinCodes::NumShopPin);
    // The price as the file gives it ("100.00") goes to the server as it is; the preview shows it as an amount.
    case 11: return FormatAmountText(p.Value(row, TPinCodes::Price));
    // Custom fields follow the fixed columns: with twelve of those, column 12 reads FirstField and
    // column 14 reads FirstField + 2.
    default: return p.Value(row, int(TPinCodes::FirstField + column - FixedColumns().size()));
    }
}

QVariant TPinPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    return Text(index.row(), index.column());
}

QVariant TPinPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !FResult || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    // The difference has to be signed: section 11 gives -1, a fixed caption, and section 12 gives
    // 0, the first custom field.
    const qsizetype field = section - FixedColumns().size();
    if (role == Qt::DisplayRole)
        return field < 0 ? FixedColumns().at(section) : FResult->field_names.value(field);
    if (role == Qt::UserRole && field >= 0)
        return FResult->field_codes.value(field);
    return QVariant();
}
