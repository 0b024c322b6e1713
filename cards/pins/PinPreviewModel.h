#pragma once

#include "cards/pins/PinImportFormats.h"

#include <QAbstractTableModel>

// The preview of a PIN import: one row per PIN of a mapping, its cells read from the PINs when they are shown,
// so that a file of 100,000 PINs costs no item a cell. Twelve fixed columns, then one per custom field
// (captioned with the field's name, the field's code under Qt::UserRole of its header).
class TPinPreviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The columns the preview keeps hidden: the codes beside the names.
    static const QList<int>& HiddenColumns();

    explicit TPinPreviewModel(QObject* parent = nullptr);

    // Shows the PINs of `result`, which must outlive the model or the next call.
    void SetResult(const TXMLResult* result);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString Text(int row, int column) const;

private:
    const TXMLResult* FResult = nullptr;
};
