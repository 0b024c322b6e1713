#pragma once

#include "shell/lists/ListScreen.h"

#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

// "Список пользователей с просроченными паспортами...": users whose passport data are wrong or expired.
class TfmBadPassports : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_bad_passports");
    explicit TfmBadPassports(QWidget* owner);

    // Shows it modally; the list is fetched when it opens.
    void Execute();

    QPushButton* btnDetails = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
};

// The check of passports against the server's base of invalid ones.
class TfmPassportsChecked : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("check_document");
    TfmPassportsChecked(QWidget* owner, QWidget* tabSheet);
    explicit TfmPassportsChecked(QWidget* owner);
    ~TfmPassportsChecked() override;

    static const QStringList& ExampleLines();
    // Whether the box shows its example lines (the user has not typed).
    bool ShowsExamples() const { return FExamples; }
    void CheckClick();
    void ExportClick();

    QPlainTextEdit* mPassports = nullptr;
    QPushButton* btnCheck = nullptr;
    QPushButton* btnExport = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showExamples();

    bool FExamples = true;
    QString FSeriesAndNumbers;
};
