#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TdmApi;
class TfmMain;
class TfmStartForm;

// The program's start and end: the folders, the splash window, the main window, then the service object;
// at the end the same in reverse order.
class TApplicationStart
{
public:
    // Empty folders: the program's own folder and the user's application-data folder.
    explicit TApplicationStart(const QString& ProgramFolder = QString(), const QString& AppDataFolder = QString());
    ~TApplicationStart();
    TApplicationStart(const TApplicationStart&) = delete;
    TApplicationStart& operator=(const TApplicationStart&) = delete;

    // Everything up to the message loop. False when the start must stop: the reason has been shown and no
    // window is left open.
    bool Start();
    // Shows the main window maximised (its first showing applies the settings and the language).
    void ShowMain();

    // The place and date of the release, which the about box shows under the version.
    static QString AboutText();

    TfmMain* MainWindow() const { return FMain.get(); }
    TdmApi* Service() const { return FApi.get(); }
    // The steps done, in order ("folders", "splash", "main window", "service object", "splash closed").
    const QStringList& Steps() const { return FSteps; }

private:
    void Fail(const QString& text);

    QString FProgramFolder, FAppDataFolder;
    std::unique_ptr<TfmStartForm> FSplash;
    std::unique_ptr<TfmMain> FMain;
    std::unique_ptr<TdmApi> FApi;
    QStringList FSteps;
};
