#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;
class QTextDocument;

// The 15 keys of a series by number (index 0 is key 1); empty where the series text gives none.
QStringList OneKeySeries(const QString& text);

// The printed page of a series: margins, the bold heading and the table of numbers and keys without borders.
std::unique_ptr<QTextDocument> OneKeyPrintDocument(const QStringList& keys);

// "Одноразовые ключи": the current series, its generation, the service switch, hiding and printing.
class TfmSecOneKey : public QDialog
{
    Q_OBJECT
public:
    explicit TfmSecOneKey(QWidget* parent = nullptr);

    void Load();
    bool Execute();
    void PaintGrid(const QString& series);
    // A new series replaces the one the server holds, so the user is asked first when there is one.
    void GenerateClick();
    void SwitchClick();
    // Once hidden the keys leave the grid and the print: the question before promises that they can be neither
    // viewed nor printed again.
    void HideClick();
    void PrintClick();
    // The keys as the grid shows them, key 1 first.
    QStringList GridKeys() const;
    int ServiceTag() const { return FTag; }

    QLabel* lblInfo = nullptr;
    QTableWidget* gridKeys = nullptr;
    QPushButton* btnGenerate = nullptr;
    QPushButton* btnSwitch = nullptr;
    QPushButton* btnHide = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void setSwitch(int tag, bool on);
    int FTag = 0;
    // The server holds a series (a new one replaces it).
    bool FHasSeries = false;
    // The series is hidden on the server: its keys are shown and printed no more.
    bool FKeysHidden = false;
};
