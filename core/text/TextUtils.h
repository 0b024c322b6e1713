#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

class QIODevice;
class TThreadLog;

// ---- Program-wide decimal separator ------------------------------------------------

// Sets the program's decimal separator to "," whatever the regional settings say;
// called once at start, before any window exists.
void InitGSxBigInt();
// The separator every conversion of the program means (texts shown to users).
QChar DecimalSeparator();

// ---- Numbers -----------------------------------------------------------------------

QString IntegerToStr(int32_t value);
// Blanks and control characters (codes 0 to 32) removed at both ends.
QString TrimControls(const QString& text);
QString BigIntToStr(int64_t value);
// Blanks removed, trimmed, read as a decimal 64-bit integer; 0 when it does not read.
int64_t StrToBigInt(const QString& text);
// The low 32 bits of StrToBigInt.
int32_t StrToInteger(const QString& text);
// Blanks removed, trimmed, the first "." read as the decimal separator. A text that
// fails IsFloating gives 0; one that passes but does not read (such as "1-2") throws
// std::invalid_argument.
double StrToFloating(const QString& text);
// Not empty; only digits, "+" and "-".
bool IsInteger(const QString& text);
// Not empty; only digits, "+", "-", "." and ","; at most one "." or "," in all.
bool IsFloating(const QString& text);
// Without any blank (code 32).
QString DeleteSpaceInNumber(const QString& text);
// Only the digits 0-9, in order.
QString DeleteSymbolInNumber(const QString& text);
// Decimal text padded on the left with "0" to `width`; a longer text stays whole.
QString StrNull(int width, int64_t value);
// "YES" or "NO".
QString BooleanToStr(bool value);

// ---- Dates -------------------------------------------------------------------------

// "yyyy-mm-dd", optionally a blank and "hh:mm" or "hh:mm:ss"; local time.
bool TrySQLFormatToDateTime(const QString& text, QDateTime& value);

// ---- Text --------------------------------------------------------------------------

// Upper case of Latin a-z and Cyrillic а-я; everything else (ё included) unchanged.
QChar UpRCase(QChar c);
QString UpCaseStr(const QString& text);
// Only Latin a-z upper-cased: the key of every case-insensitive name lookup.
QString UpperCaseLatin(const QString& text);
// Equal ignoring the case of Latin letters (Cyrillic letters compare exactly).
bool SameText(const QString& a, const QString& b);

// The part of `text` before the first `separator`, which `text` loses together with the
// separator; empty (and `text` unchanged) when the separator is empty or absent.
QString SliceStr(const QString& separator, QString& text);
// As SliceStr, but an empty piece with text left takes the whole rest, so the last
// piece of a list is returned and empty pieces are skipped.
QString SliceStrEx(const QString& separator, QString& text);

// ---- Streams and files ---------------------------------------------------------------
// Single-byte text is held as bytes here: the caller decides how they decode.

// The whole content from the start; the device's position is restored.
QByteArray StringFromStream(QIODevice& stream);
// The device's content becomes exactly `text`, positioned at its start. False when the
// device cannot be written (or, for a file, truncated).
bool StringToStream(const QByteArray& text, QIODevice& stream);
// Empty when the file cannot be read.
QByteArray StringFromFile(const QString& fileName);
// Creates or overwrites the file with exactly `text`; false when it cannot.
bool StringToFile(const QByteArray& text, const QString& fileName);

// ---- Folders and files ---------------------------------------------------------------

// Special folders by their identifier: 26 application data, 38 program files,
// 40 the user's profile, 0 the desktop. The folder is created when missing. Throws
// std::runtime_error "GetSpecialpath error code:<code>" when it cannot be had.
QString GetSpecialPath(int folderId);
// As GetSpecialPath, but any failure gives the application-data folder (used for the
// per-user data folder at start, where the caller reports a folder it cannot make).
QString GetSpecialPathOrAppData(int folderId);

// True when the folder exists or could be made (one level: the parent must exist);
// otherwise false with "Cant create dir:<folder>. Error code:<errno>".
bool CheckAndFixDirectory(const QString& folder, QString& error);
// The path itself when it is an existing folder, otherwise its folder part; then with the
// trailing "/" removed (`withoutTrailingDelimiter`) or ensured. Empty stays empty.
QString ExtractDirectory(const QString& path, bool withoutTrailingDelimiter);
// The system's temporary folder with a trailing "/".
QString GetTempDir();
// Size in bytes; -1 when there is no such file.
int64_t GetFileSize(const QString& fileName);

// Every entry of `folder` matching the wildcard `mask` ("*.*" is every name; hidden
// entries included): folders other than "." and ".." into `dirs`, the rest into `files`.
// Names only, in no particular order. False with the system's message when the folder
// cannot be listed.
bool GetFilesAndDirectories(const QString& folder, const QString& mask, QStringList& dirs,
                            QStringList& files, QString& error);
bool GetFilesList(const QString& folder, const QString& mask, QStringList& files, QString& error);
// Deletes every file of `folder` (not its folders). A file that cannot be deleted is
// written to `log` (when given) as a warning and the rest are still deleted; false only
// when the folder cannot be listed.
bool ClearFilesInDir(const QString& folder, TThreadLog* log, QString& error);
