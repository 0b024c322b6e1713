/*
 * Turns error states of Qt, pugixml, libxlsxwriter, errno and server connections into short
 * Russian phrases for the user. The phrases start in lower case and have no final full stop, so a
 * caller can set them after its own words. Each function reads the state as it is at the call and
 * keeps nothing between calls, so it should be asked before another operation changes that state.
 * File errors share one table: the device and file-name variants both go through FileErrorText.
 * Values without a phrase of their own end in a general text, with the code or offset added where
 * there is one.
 */
#include "platform/ErrorTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <pugixml.hpp>
#include <xlsxwriter.h>

#include <cerrno>

// The switch has no default label, so a compiler can warn when the Qt enumeration gains a value;
// such a value would still reach the general text at the end.
QString FileErrorText(const QFileDevice& file)
{
    switch (file.error()) {
    case QFileDevice::NoError:
        return QStringLiteral("нет ошибки");
    case QFileDevice::ReadError:
        return QStringLiteral("ошибка чтения");
    case QFileDevice::WriteError:
        return QStringLiteral("ошибка записи (нет места на диске или нет доступа)");
    case QFileDevice::FatalError:
        return QStringLiteral("неустранимая ошибка файловой системы");
    case QFileDevice::ResourceError:
        return QStringLiteral("не хватает места на диске или памяти");
    // Qt reports one code for many reasons, so the file system is asked again to tell them apart.
    // The answer describes the disk at the time of this call, not at the time of the failed open.
    case QFileDevice::OpenError: {
        const QFileInfo info(file.fileName());
        // This test goes first because a folder exists, and would otherwise be reported as a file
        // without access.
        if (info.isDir())
            return QStringLiteral("это папка, а не файл");
        // An empty name says nothing about a missing file, so it skips this branch and gets the
        // access text.
        if (!file.fileName().isEmpty() && !info.exists()) {
            // A file to be written fails where its folder does: the user must know which of the two to mend.
            const QFileInfo folder(info.absolutePath());
            if (!folder.isDir())
                return QStringLiteral("папка %1 не найдена").arg(QDir::toNativeSeparators(info.absolutePath()));
            // The open mode is not looked at, so the text covers both cases: reading a file that
            // is not there, and creating one in a folder closed for writing.
            if (!folder.isWritable())
                return QStringLiteral("файл не найден или папка %1 закрыта для записи")
                    .arg(QDir::toNativeSeparators(info.absolutePath()));
            return QStringLiteral("файл не найден");
        }
        // Reached when the path exists and is not a folder, or when the name is empty.
        return QStringLiteral("файл не открывается: нет доступа");
    }
    case QFileDevice::AbortError:
        return QStringLiteral("операция прервана");
    case QFileDevice::TimeOutError:
        return QStringLiteral("истекло время ожидания");
    case QFileDevice::RemoveError:
        return QStringLiteral("файл не удаляется");
    case QFileDevice::RenameError:
        return QStringLiteral("файл не переименовывается");
    case QFileDevice::PositionError:
        return QStringLiteral("ошибка позиционирования в файле");
    case QFileDevice::ResizeError:
        return QStringLiteral("размер файла не изменяется");
    case QFileDevice::PermissionsError:
        return QStringLiteral("права доступа к файлу не меняются");
    case QFileDevice::CopyError:
        return QStringLiteral("файл не копируется");
    // Leaves the switch for the same general text that an unlisted value gets.
    case QFileDevice::UnspecifiedError:
        break;
    }
    return QStringLiteral("ошибка файла");
}

// Statuses fall into two groups. Success, a missing file, a read error and lack of memory return
// at once, since no place in the text is to blame; the others set a phrase and get the offset
// appended at the end.
QString XmlErrorText(const pugi::xml_parse_result& result)
{
    QString what;
    switch (result.status) {
    case pugi::status_ok:
        return QStringLiteral("нет ошибки");
    case pugi::status_file_not_found:
        return QStringLiteral("файл не найден");
    case pugi::status_io_error:
        return QStringLiteral("ошибка чтения");
    case pugi::status_out_of_memory:
        return QStringLiteral("не хватает памяти");
    case pugi::status_internal_error:
        what = QStringLiteral("внутренняя ошибка разбора");
        break;
    case pugi::status_unrecognized_tag:
        what = QStringLiteral("нераспознанный тег");
        break;
    case pugi::status_bad_pi:
        what = QStringLiteral("ошибка в инструкции обработки");
        break;
    case pugi::status_bad_comment:
        what = QStringLiteral("ошибка в комментарии");
        break;
    case pugi::status_bad_cdata:
        what = QStringLiteral("ошибка в разделе CDATA");
        break;
    case pugi::status_bad_doctype:
        what = QStringLiteral("ошибка в объявлении типа документа");
        break;
    case pugi::status_bad_pcdata:
        what = QStringLiteral("ошибка в тексте элемента");
        break;
    case pugi::status_bad_start_element:
        what = QStringLiteral("ошибка в открывающем теге");
        break;
    case pugi::status_bad_attribute:
        what = QStringLiteral("ошибка в атрибуте");
        break;
    case pugi::status_bad_end_element:
        what = QStringLiteral("ошибка в закрывающем теге");
        break;
    // pugixml uses this one status both for a wrong closing name, as in <a></b>, and for an
    // element still open when the text ends, so the phrase has to name both.
    case pugi::status_end_element_mismatch:
        what = QStringLiteral("закрывающий тег не совпадает с открывающим или документ оборван");
        break;
    case pugi::status_append_invalid_root:
        what = QStringLiteral("недопустимый корневой узел");
        break;
    case pugi::status_no_document_element:
        what = QStringLiteral("в документе нет корневого элемента");
        break;
    }
    // Still empty only for a status the switch does not list.
    if (what.isEmpty())
        what = QStringLiteral("ошибка разбора");
    // The offset counts from zero at the start of the parsed data; it is not a line number.
    return QStringLiteral("%1, смещение %2").arg(what).arg(qint64(result.offset));
}

QString DeviceErrorText(const QIODevice& device)
{
    // The cast succeeds for QFile, QSaveFile and other file devices. It gives null for a device
    // such as QBuffer, which has no error code to translate, only the general text below.
    if (const auto* file = qobject_cast<const QFileDevice*>(&device))
        return FileErrorText(*file);
    return QStringLiteral("ошибка чтения или записи данных");
}

QString FileErrorWithName(const QFileDevice& file)
{
    // Both values go into one arg call on purpose. Chained calls would search the inserted text
    // again, and a folder called %2 inside the first phrase would then be replaced by the file
    // name.
    return QStringLiteral("%1 (%2)").arg(FileErrorText(file), QDir::toNativeSeparators(file.fileName()));
}

QString TemporaryDirErrorText(const QTemporaryDir& dir)
{
    if (dir.isValid())
        return QStringLiteral("нет ошибки");
    // The folder named is the system's temporary one, which is where QTemporaryDir creates its
    // directory by default.
    return QStringLiteral("временная папка не создаётся в %1 (нет доступа или нет места на диске)")
        .arg(QDir::toNativeSeparators(QDir::tempPath()));
}

// Meant for use after a failure: QProcess has no value for success, and error() returns
// UnknownError when nothing has gone wrong yet.
QString ProcessErrorText(const QProcess& process)
{
    const QString program = process.program();
    QString what;
    switch (process.error()) {
    case QProcess::FailedToStart:
        what = QStringLiteral("программа не запускается: нет файла или прав на его запуск");
        break;
    // A process ended with kill() is reported this way too, so the phrase does not always mean a
    // fault in the program.
    case QProcess::Crashed:
        what = QStringLiteral("программа завершилась аварийно");
        break;
    // Concerns the last wait call; the process itself may still be running.
    case QProcess::Timedout:
        what = QStringLiteral("истекло время ожидания программы");
        break;
    case QProcess::WriteError:
        what = QStringLiteral("ошибка передачи данных программе");
        break;
    case QProcess::ReadError:
        what = QStringLiteral("ошибка чтения данных программы");
        break;
    case QProcess::UnknownError:
        what = QStringLiteral("неизвестная ошибка программы");
        break;
    }
    // Without a program name the phrase stands alone, so no empty brackets appear. The single arg
    // call keeps percent signs in the path as they are.
    return program.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, QDir::toNativeSeparators(program));
}

// Success returns early; every other listed value sets a phrase that gets the offset. An unlisted
// value leaves the phrase empty and takes the general one below.
QString JsonErrorText(const QJsonParseError& error)
{
    QString what;
    switch (error.error) {
    case QJsonParseError::NoError:
        return QStringLiteral("нет ошибки");
    case QJsonParseError::UnterminatedObject:
        what = QStringLiteral("объект не закрыт");
        break;
    case QJsonParseError::MissingNameSeparator:
        what = QStringLiteral("нет двоеточия после имени");
        break;
    case QJsonParseError::UnterminatedArray:
        what = QStringLiteral("массив не закрыт");
        break;
    case QJsonParseError::MissingValueSeparator:
        what = QStringLiteral("нет запятой между значениями");
        break;
    case QJsonParseError::IllegalValue:
        what = QStringLiteral("недопустимое значение");
        break;
    case QJsonParseError::TerminationByNumber:
        what = QStringLiteral("текст оборван на числе");
        break;
    case QJsonParseError::IllegalNumber:
        what = QStringLiteral("недопустимое число");
        break;
    case QJsonParseError::IllegalEscapeSequence:
        what = QStringLiteral("недопустимая escape-последовательность");
        break;
    case QJsonParseError::IllegalUTF8String:
        what = QStringLiteral("недопустимый текст UTF-8");
        break;
    case QJsonParseError::UnterminatedString:
        what = QStringLiteral("строка не закрыта");
        break;
    case QJsonParseError::MissingObject:
        what = QStringLiteral("ожидался объект");
        break;
    case QJsonParseError::DeepNesting:
        what = QStringLiteral("слишком глубокая вложенность");
        break;
    case QJsonParseError::DocumentTooLarge:
        what = QStringLiteral("документ слишком велик");
        break;
    case QJsonParseError::GarbageAtEnd:
        what = QStringLiteral("лишний текст после документа");
        break;
    }
    if (what.isEmpty())
        what = QStringLiteral("ошибка разбора JSON");
    // QJsonDocument parses UTF-8 bytes, so the offset counts bytes: after ten Cyrillic letters it
    // has grown by 20, not 10.
    return QStringLiteral("%1, смещение %2").arg(what).arg(error.offset);
}

QString RegexErrorText(const QRegularExpression& expression)
{
    // This guard also keeps the position sensible, because patternErrorOffset() is -1 for a valid
    // pattern and would print as 0.
    if (expression.isValid())
        return QStringLiteral("нет ошибки");
    // Qt counts from zero and the user from one: offset 0 is shown as position 1.
    return QStringLiteral("ошибка в позиции %1").arg(expression.patternErrorOffset() + 1);
}

// Takes the code as an argument, so the caller should copy errno right after the failing call,
// before a later library call overwrites it.
QString SystemErrorText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("нет ошибки");
    case ENOENT: return QStringLiteral("файл или папка не найдены");
    case EACCES:
    // Refused file permissions and operations not permitted call for the same action from the
    // user, so they share a phrase.
    case EPERM: return QStringLiteral("нет доступа");
    case ENOSPC: return QStringLiteral("нет места на диске");
#ifdef EDQUOT
    // Not every platform defines this code, hence the preprocessor guard. Codes added here must
    // also differ in value: two names for one number, as EAGAIN and EWOULDBLOCK are on Linux, do
    // not compile as separate cases.
    case EDQUOT: return QStringLiteral("превышена квота диска");
#endif
    case EROFS: return QStringLiteral("диск только для чтения");
    case ENOTDIR: return QStringLiteral("на месте папки стоит файл");
    case EISDIR: return QStringLiteral("это папка, а не файл");
    case EEXIST: return QStringLiteral("файл уже существует");
    case EBUSY: return QStringLiteral("файл занят другой программой");
    case EMFILE:
    // The first code is the limit of this process, the second that of the whole system.
    case ENFILE: return QStringLiteral("открыто слишком много файлов");
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла");
    case EIO: return QStringLiteral("ошибка ввода-вывода");
    case ENOMEM: return QStringLiteral("не хватает памяти");
    // A rename cannot cross file systems; the data has to be copied instead.
    case EXDEV: return QStringLiteral("файл нельзя перенести на другой диск");
    case ESRCH: return QStringLiteral("процесс не найден");
    case EINVAL: return QStringLiteral("недопустимый параметр");
    default: break;
    }
    // The number is kept so that an unlisted error can still be looked up.
    return QStringLiteral("системная ошибка %1").arg(code);
}

QString WorkbookErrorText(int code)
{
    // The int is turned back into the library's enumeration; a number without a case goes to
    // default and is printed as it came.
    switch (lxw_error(code)) {
    case LXW_NO_ERROR: return QStringLiteral("нет ошибки");
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("не хватает памяти");
    // libxlsxwriter assembles the workbook when it is closed, so a bad path shows up at that point
    // and not when the workbook object is created.
    case LXW_ERROR_CREATING_XLSX_FILE: return QStringLiteral("файл книги не создаётся: нет доступа или нет папки");
    case LXW_ERROR_CREATING_TMPFILE: return QStringLiteral("временный файл не создаётся");
    case LXW_ERROR_READING_TMPFILE: return QStringLiteral("временный файл не читается");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    // These three arise while the archive is being written, where a full disk is a likely cause;
    // the next three concern the archive code itself, so their phrase gives the user nothing to
    // mend.
    case LXW_ERROR_ZIP_CLOSE: return QStringLiteral("ошибка записи архива книги (нет места на диске или нет доступа)");
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR: return QStringLiteral("внутренняя ошибка архива книги");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED: return QStringLiteral("текст ячейки длиннее 32767 символов");
    // An xlsx sheet ends at row 1,048,576 and column 16,384.
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE: return QStringLiteral("ячейка за пределами листа");
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED: return QStringLiteral("имя листа длиннее 31 символа");
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER: return QStringLiteral("недопустимый символ в имени листа");
    case LXW_ERROR_SHEETNAME_ALREADY_USED: return QStringLiteral("лист с таким именем уже есть");
    default: break;
    }
    return QStringLiteral("ошибка записи книги (код %1)").arg(code);
}

// The detail is shown only for a root or user certificate, a proxy denial and the general error.
// For the other faults it is dropped, even when the caller supplies one.
QString ConnectionErrorText(ConnectionFault fault, const QString& detail)
{
    // Joins the strings directly instead of using arg, so percent signs in the detail stay
    // literal. A denial with detail "403" ends in " (403)"; an empty detail adds no brackets.
    const auto named = [&detail](const QString& text) {
        return detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QLatin1Char(')');
    };
    switch (fault) {
    case ConnectionFault::Refused: return QStringLiteral("сервер не принимает соединения: проверьте адрес и порт");
    case ConnectionFault::Unreachable: return QStringLiteral("сервер недоступен: нет пути к нему по сети");
    case ConnectionFault::HostNotFound: return QStringLiteral("сервер с таким именем не найден: проверьте адрес");
    case ConnectionFault::Timeout: return QStringLiteral("сервер не ответил за отведённое время");
    case ConnectionFault::Reset: return QStringLiteral("соединение разорвано сервером или сетью");
    case ConnectionFault::ServerCertificate:
        return QStringLiteral("сертификат сервера не прошёл проверку корневым сертификатом");
    case ConnectionFault::RootCertificate: return named(QStringLiteral("корневой сертификат не найден или не читается"));
    case ConnectionFault::UserCertificate:
        return named(QStringLiteral("сертификат или ключ пользователя не принят"));
    case ConnectionFault::Tls: return QStringLiteral("защищённое соединение с сервером не установлено");
    case ConnectionFault::ProxyNotFound: return QStringLiteral("прокси-сервер с таким именем не найден");
    case ConnectionFault::ProxyRefused:
        return QStringLiteral("прокси-сервер не принимает соединения: проверьте его адрес и порт");
    case ConnectionFault::ProxyCredentials:
        return QStringLiteral("прокси-сервер не принял имя или пароль пользователя");
    case ConnectionFault::ProxyDenied: return named(QStringLiteral("прокси-сервер не пропустил соединение"));
    // Kept apart from the next case: here no answer came at all, there it began and broke off.
    case ConnectionFault::NoAnswer: return QStringLiteral("сервер закрыл соединение, не ответив");
    case ConnectionFault::CutAnswer: return QStringLiteral("ответ сервера оборвался");
    case ConnectionFault::Cancelled: return QStringLiteral("передача прервана");
    // Shares the general text below with any value outside the enumeration, and there the detail
    // is often all that tells one failure from another.
    case ConnectionFault::Other: break;
    }
    return named(QStringLiteral("ошибка соединения с сервером"));
}
