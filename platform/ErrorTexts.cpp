#include "platform/ErrorTexts.h"

#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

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
    case QFileDevice::OpenError: {
        const QFileInfo info(file.fileName());
        if (!file.fileName().isEmpty() && !info.exists())
            return QStringLiteral("файл не найден");
        if (info.isDir())
            return QStringLiteral("это папка, а не файл");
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
    case QFileDevice::UnspecifiedError:
        break;
    }
    return QStringLiteral("ошибка файла");
}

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
    if (what.isEmpty())
        what = QStringLiteral("ошибка разбора");
    return QStringLiteral("%1, смещение %2").arg(what).arg(qint64(result.offset));
}
