#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "core/channel/OlderCMD.h"

#include <QString>

#include <initializer_list>
#include <utility>

class QWidget;

// What the rights and security screens share: their scripts, the language texts and one way of sending.
namespace rights {

inline const QString kRightsScript = QStringLiteral("semtra/rights.py");
inline const QString kPersonsScript = QStringLiteral("semtra/notfin_service.py");
inline const QString kSecurityScript = QStringLiteral("semtra/security.py");
inline const QString kAdminScript = QStringLiteral("semtra/admin.py");

// The language file's text of a message id (the id itself when the file lacks it).
QString Msg(const char* name);

// Said when a request is asked for with no logged-in session to carry it.
QString NoSessionText();

// A parameter bag from name and value pairs, in order.
IHybridArrayPtr Params(std::initializer_list<std::pair<QString, QString>> items = {});

// Sends through the service object's gateway with the result tested (status 2 and result 0). False after the
// error box with the failure or the server's text (unless `showError` is off; `err` receives it either way).
bool Send(const QString& title, const QString& cmd, const QString& script, const IHybridArrayPtr& params, int tries,
          IResultCMDPtr& res, QString* err = nullptr, bool showError = true);

// The answer's first table in `table`; false after the error box when the answer has none.
bool FirstAnswerTable(const IResultCMDPtr& res, IDataSetPtr& table);

// The older command service: the answer (result not judged) or null after the error box; never aborts.
uCMD_::TResultCMDPtr SendOlder(const uCMD_::TFormFields& fields, const QString& cmd,
                               const QString& script = QString());

// A widget of `parent`'s children named for the language file.
template <class W, class... Args>
W* Named(QWidget* parent, const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace rights
