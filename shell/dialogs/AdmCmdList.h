#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;
class TGrid;
class TMemTable;

// The picker of commands ("CMD") or points ("Points") over the caller's table: rows are chosen
// by their check boxes (one or several). The caller's own marks are put back when it closes.
class TfmAdmCmdList : public QDialog
{
    Q_OBJECT
public:
    TfmAdmCmdList(const QString& fmType, bool multiSelect, TMemTable& table, QWidget* parent = nullptr);
    ~TfmAdmCmdList() override;

    // Checks the rows whose "code" is one of the comma-separated codes.
    void SelectCodes(const QString& codes);

    const QString& Codes() const { return FCodes; }
    const QString& TextValues() const { return FTextValues; }

    QWidget* pnlInfo = nullptr;
    QLabel* lblInfo = nullptr;
    TGrid* DBGridEh1 = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnSelectClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString FFmType;
    bool FIsMultySelect = false;
    TMemTable* FDataSet;
    QString FCodes;
    QString FTextValues;
    std::vector<int> FCallerMarks;
    bool FMarking = false;
};

// Commands: `table` holds at least "code", "cmd" and "description"; the incoming `codes` are
// checked. On "Выбрать": `codes` and `commands` get the chosen codes and command names joined by
// ",", `description` the current row's description. False when cancelled (nothing changes).
bool EditListCMD(TMemTable& table, QString& codes, QString& commands, bool multiSelect, QString& description,
                 QWidget* parent = nullptr);
// Points: `table` holds "num_point" and "name"; `codes` gets the chosen point numbers joined by
// ",", `name` the current row's name.
bool EditListPoints(TMemTable& table, QString& codes, QString& name, bool multiSelect, QWidget* parent = nullptr);
