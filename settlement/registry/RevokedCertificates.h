#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QThread;

// The list of revoked certificates that the outside signing tool reads from the [Sign] crl folder, kept fresh
// from the server ("getparams_revoked_certificates", answer "mespro").
namespace revoked {

// The worker's file name for the time: "RevokedCertificates_dd_MM_yyyy_H_mm_ss.crl".
QString WorkerFileName(const QDateTime& time);

// Writes the list into the folder under `fileName`: first under a temporary name, then the older ".crl" files
// are removed and the new one takes its name, so that a failed write keeps the old list. False with the
// reason.
bool WriteList(const QString& folder, const QString& fileName, const QByteArray& list, QString& reason);

// The journal's refresh at its opening, with the wait window and the boxes; true when the request succeeded.
bool RefreshRevokedCertificates();

// Starts the background refresh with its own channel and its own log "SignalCom.log" (normal priority, freed
// when it ends); null when there is no session to start it for. Throws when it cannot be started.
QThread* StartThreadCRL();

} // namespace revoked

using revoked::RefreshRevokedCertificates;
