#pragma once

#include <QByteArray>
#include <QString>

// The cipher of passwords kept in Options.ini: RC6 (160-bit key from SHA-1 of a key text)
// in 8-bit cipher feedback, stored as Base64. Deterministic by design (the same password
// gives the same text) and without an integrity check; it keeps passwords out of plain
// sight in the file, nothing more. Every call has its own cipher state, so any thread
// may call it.

// Operation kinds 1 to 12 select the constant in the key text; the program uses one.
enum TCryptOperation : int { coOruma = 11 };

// `data` combined with `key` by exclusive or, walking `data` from its last byte: the last
// byte meets the first byte of the key, the key starting over after its end.
QByteArray CryptXor(const QByteArray& data, const QByteArray& key);

// The built-in pass phrase, assembled at run time. Sites may replace it by a setting
// (TConfigKRV::PassPhrase); this is that setting's default.
QByteArray GetXorPasswordHide();

// The Base64 form of the kind's 20-byte constant (28 characters); empty outside 1 to 12.
QString CryptOperationToStr(TCryptOperation kind);

// The key text of a kind: pass phrase, ".", CryptOperationToStr(kind).
QByteArray BuildPassword(TCryptOperation kind, const QByteArray& passPhrase);
QByteArray BuildPassword(TCryptOperation kind);

// The password's UTF-8 bytes enciphered under the key text, as Base64; empty stays empty.
QString CryptStringRC6(const QString& text, const QByteArray& keyText);
// Base64 text deciphered to its UTF-8 text; empty stays empty. A text that was not made
// by CryptStringRC6 gives meaningless characters, never an error.
QString DecryptStringRC6(const QString& text, const QByteArray& keyText);

QString PackStringRC6(const QString& text, TCryptOperation kind, const QByteArray& passPhrase);
QString PackStringRC6(const QString& text, TCryptOperation kind);
QString UnpackStringRC6(const QString& text, TCryptOperation kind, const QByteArray& passPhrase);
QString UnpackStringRC6(const QString& text, TCryptOperation kind);
