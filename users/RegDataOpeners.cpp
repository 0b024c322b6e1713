/*
 * Wires the registration-data editor to the dialogs it calls through function slots, and makes the
 * editor and the 550-P search available by name. It has to run before the editor uses a slot or
 * someone opens "RegEditNew", as the passport dialog does.
 */
#include "users/RegDataOpeners.h"

#include "shell/Openers.h"
#include "shell/dialogs/EditorDialog.h"
#include "users/regdata/550p_p2.h"
#include "users/regdata/Address.h"
#include "users/regdata/FieldNotify.h"
#include "users/regdata/FmRegData.h"
#include "users/regdata/SelectDocuments.h"

void RegisterRegDataOpeners()
{
    // The reference matters: the slots are set in the shared object, and a copy would lose them on
    // return.
    TRegDataDialogs& dialogs = RegDataDialogs();
    dialogs.GetAddressFromUser = [](QString& code, QString& full, QString& home, bool enableHome, const QString& script,
                                    QWidget* parent) {
        return GetAddressFromUser(code, full, home, enableHome, script, parent);
    };
    // The slot takes a plain bool, so its users need not know the otEdit and otAdd modes it is
    // turned into.
    dialogs.GetNotifyForm = [](const QString& value, bool edit, QString& result, QWidget* parent) {
        GetNotifyForm(value, edit ? otEdit : otAdd, result, parent);
    };
    dialogs.CreateFileList = [](const QString& info, const QString& extensions, QString& value, int& count,
                                QWidget* parent) { return CreateFileList(info, extensions, value, count, parent); };
    dialogs.ProcessingFileList = [](const QString& info, const QString& extensions, QString& value, int& count,
                                    QWidget* parent) {
        return ProcessingFileList(info, extensions, value, count, parent);
    };

    Openers().RegisterDialog(QStringLiteral("RegEditNew"), [](QWidget* parent, const TOpenArgs& args) {
        return RegEditNewAsync(args.value(QStringLiteral("uid")).toString(), args.value(QStringLiteral("admin")).toBool(),
                               parent);
    });
    InstallSearch550pOpener();
}
