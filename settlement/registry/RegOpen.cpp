/*
 * Opens a registry that is already in local storage and shows its files in the preview.
 * OpenStoredRegistry lists the archive's entries, offers a choice built by RegistryChoices when
 * there are several, unpacks the chosen ones into an emptied folder and passes them to
 * RegistryOpenFile. The entry and caption lists run in parallel: index i in one belongs to index i
 * in the other. Outgoing and incoming registries differ in how description names are matched and
 * in whether captions are filled.
 */
#include "settlement/registry/RegOpen.h"

#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "settlement/registry/FmRegPreviewFiles.h"
#include "settlement/registry/FormRegSelectFiles.h"
#include "settlement/registry/RegArchive.h"
#include "settlement/registry/RegExchangeUtils.h"
#include "settlement/registry/RegStorage.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

// The file name part of a described path, written with either separator.
QString NamePart(const QString& path)
{
    // Backslashes become slashes first, so "C:\out\a.csv" and "/out/a.csv" both give "a.csv".
    // Without a separator lastIndexOf returns -1, and mid(0) keeps the whole text.
    QString p = path;
    p.replace(u'\\', u'/');
    return p.mid(p.lastIndexOf(u'/') + 1);
}

bool IsCsv(const QString& name)
{
    return name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
}

} // namespace

QList<TRegChoice> RegistryChoices(const QStringList& entries, const QString& iniPath, TExchangeDirection direction)
{
    QList<TRegChoice> out;
    // The hash below holds pointers into this list, so it must stay unchanged and alive until the
    // last look-up.
    const QList<regstorage::TRegFileDescription> sections = regstorage::ReadDescription(iniPath);
    // The first section that describes each name, so that every entry is matched by one look-up.
    QHash<QString, const regstorage::TRegFileDescription*> described;
    described.reserve(sections.size());
    for (const regstorage::TRegFileDescription& s : sections) {
        if (direction == TExchangeDirection::edOut && !IsCsv(s.FileName))
            continue;
        const QString name = direction == TExchangeDirection::edOut ? NamePart(s.FileName) : s.FileName;
        // When two sections reduce to the same name, the first one wins; a later insert would
        // overwrite it.
        if (!described.contains(name))
            described.insert(name, &s);
    }
    // The result follows the archive's order, not the description's. The look-up is
    // case-sensitive, so "A.csv" does not find a section for "a.csv". A described entry reads, for
    // example, "Payments (Записей: 12)".
    for (const QString& entry : entries) {
        const regstorage::TRegFileDescription* s = described.value(entry);
        if (s)
            out.append({entry, s->NameForInterface + QStringLiteral(" (Записей: ") + s->RowsCount + u')',
                        s->NameForInterface});
    }
    return out;
}

QString RegistrySigner(const QString& step, const QDate& day, TExchangeDirection direction)
{
    QString ini, err;
    // Building the path also creates the day's folders when they are missing, so even this query
    // can touch the disk. A failure here simply means an unknown signer, with no message.
    if (!regstorage::BuildFileName(step, direction, u'-', TMessagePartType::mptIni, day, ini, err))
        return QString();
    return regstorage::ReadSigner(ini);
}

TOpenResult OpenStoredRegistry(const QString& step, const QString& registryName, const QDate& day,
                               TExchangeDirection direction, QString& reason,
                               QWidget* parent)
{
    reason.clear();
    QString zip, err;
    if (!regstorage::BuildFileName(step, direction, u'-', TMessagePartType::mptArchive, day, zip, err)) {
        ShowError(err);
        return TOpenResult::Failed;
    }
    QStringList entries;
    if (!regarchive::EntryNames(zip, regstorage::RegistryLimits(), entries, err)) {
        ShowError(err);
        return TOpenResult::Failed;
    }
    // An archive without entries is left to the caller: the text goes into `reason` and no box is
    // shown, unlike the Failed paths.
    if (entries.isEmpty()) {
        reason = QStringLiteral("Пустой файл контейнера реестров: ") + zip;
        return TOpenResult::EmptyArchive;
    }
    const bool incoming = direction == TExchangeDirection::edIn;
    QStringList chosen, captions;
    // A single entry needs neither a choice nor the description file, so it opens even when the
    // latter is missing. An incoming one is captioned with its entry name.
    if (entries.size() == 1) {
        chosen << entries.first();
        captions << (incoming ? entries.first() : QString());
    } else {
        QString ini;
        if (!regstorage::BuildFileName(step, direction, u'-', TMessagePartType::mptIni, day, ini, err)) {
            if (incoming)
                ShowError(err);
            return TOpenResult::Failed;
        }
        // ReadDescription returns an empty list for a missing file, so without this test an
        // incoming registry would end in the vaguer "no files" message below.
        if (incoming && !QFileInfo(ini).isFile()) {
            ShowError(QStringLiteral("Файл с описанием реестров *.ini не найден [") + ini + u']');
            return TOpenResult::Failed;
        }
        QList<TRegChoice> choices;
        // Keeps names that contain ".xls" or ".csv", which also lets ".xlsx" through. Being
        // offered is not the same as being shown: RegistryOpenFile previews names ending in ".csv"
        // and gives a reason for the rest.
        for (const TRegChoice& c : RegistryChoices(entries, ini, direction))
            if (c.Entry.contains(QLatin1String(".xls"), Qt::CaseInsensitive)
                || c.Entry.contains(QLatin1String(".csv"), Qt::CaseInsensitive))
                choices.append(c);
        if (choices.isEmpty()) {
            ShowError(incoming ? QStringLiteral("Файлы отсутствуют. (Возможно отсутствует описание файлов *.ini для "
                                                "реестра)")
                               : QStringLiteral("Файлы к открытию, для предварительного просмотра, отсутствуют! (*.csv "
                                                "файлы не найдены)"));
            return TOpenResult::Failed;
        }
        QList<int> selected;
        if (SelectFiles(choices, selected, parent) < 0)
            return TOpenResult::Cancelled;
        // The indexes refer to the filtered `choices`, not to `entries`, so the two must not be
        // swapped here.
        for (int i : selected) {
            chosen << choices[i].Entry;
            captions << (incoming ? choices[i].ShownName : QString());
        }
    }

    // Declared outside the block because the preview needs it afterwards. The block itself ends
    // the wait window before the preview opens.
    QString folder;
    {
        regexchange::TWaitScope wait(QStringLiteral("Подождите пожалуйста"));
        // The unpacking folder has a fixed name that every opening reuses, so it is emptied before
        // extraction to keep files of an earlier registry out.
        if (!regstorage::UnpackFolder(folder, err) || !ClearFilesInDir(folder, dmApi ? dmApi->Log() : nullptr, err)) {
            ShowError(err);
            return TOpenResult::Failed;
        }
        int written = 0;
        if (!regarchive::Extract(zip, chosen, folder, regstorage::RegistryLimits(), written, err)) {
            ShowError(err);
            return TOpenResult::Failed;
        }
        // A short count means that some chosen entry was not written, so nothing is previewed
        // rather than a partial set.
        if (written != chosen.size()) {
            ShowError(QStringLiteral("UNZIP unknow error"));
            return TOpenResult::Failed;
        }
    }
    if (!RegistryOpenFile(folder, chosen, captions, day, {registryName, RegistrySigner(step, day, direction)}, err, parent)) {
        ShowError(err);
        return TOpenResult::Failed;
    }
    return TOpenResult::Opened;
}

bool RegistryOpenFile(const QString& folder, const QStringList& entries, const QStringList& captions,
                      const QDate& day, const TRegistryHeading& heading, QString& reason, QWidget* parent)
{
    bool shown = false;
    // One file that cannot be shown does not stop the others. With "a.xls" and "b.csv" the first
    // sets `reason`, the second is previewed, and the result is true.
    for (int i = 0; i < entries.size(); ++i) {
        const QString& entry = entries[i];
        if (!IsCsv(entry)) {
            reason = QStringLiteral("Невозможно открыть данный тип файлов");
            continue;
        }
        const QString path = QDir(folder).filePath(entry);
        if (!QFileInfo(path).isFile()) {
            reason = QStringLiteral("Не удалось распаковать файл");
            continue;
        }
        QString why;
        // captions.value(i) gives an empty string past the end of the list, so a shorter caption
        // list is harmless.
        if (!RegPreview(path, FormatDate(day), captions.value(i), heading, why, parent)) {
            reason = why;
            continue;
        }
        shown = true;
    }
    return shown;
}
