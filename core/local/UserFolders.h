#pragma once

#include <QString>

// The program's folders, computed once at start before any window or thread exists.
// Every path ends with "/".

// The folder of the program file; its "Template/" seeds the data subfolders.
const QString& PathProgram();
// <application data>/Zentavo/Brevanto/: everything the program keeps for the user.
const QString& PathData();
const QString& PathParameters();  // PathData + "parameters/"
const QString& PathTemporary();   // PathData + "temporary/"
const QString& PathImages();      // PathParameters + "Img/"

// Computes and prepares the folders: the data folder, then "parameters/", "temporary/",
// "Logs/", "parameters/Lang/" and "parameters/Img/", each seeded from "Template" when
// missing. Throws std::runtime_error with the reason (UTF-8) when a folder cannot be made.
// Everything in the data folder is then the owner's only (KeepOwnerOnly).
void InitGlobalVars();
// The same with the program folder and the application-data folder given.
void InitGlobalVars(const QString& programFolder, const QString& appDataFolder);

// Base + Sub, made when missing: a copy of PathProgram + "Template/" + Sub (the seed is
// found by the subfolder's own name) when that exists, else an empty folder. A folder
// that exists is left as it is. Throws std::runtime_error when it cannot be made.
QString GetTemplateDirictory(const QString& base, const QString& sub);

// Copies the folder `from` with everything in it to `to`, which must not exist yet. The
// copy is made beside `to` and renamed at the end, so a failure leaves nothing behind.
bool CopyFolder(const QString& from, const QString& to);

// Brings the program's shipped files of `seedFolder` (top level only) into `folder`: a file missing there is copied;
// with `replaceOlder`, a file the program ships newer than the copy is copied over it (a newer version of the program
// then reaches users whose folders were seeded by an older one). A user's file newer than the seed is kept.
// False with the failed names when a copy failed; the file there is then left as it was.
bool RefreshSeededFiles(const QString& seedFolder, const QString& folder, bool replaceOlder, QString& reason);

// True when the folder exists or could be made (one level); otherwise false with the reason.
// A folder made here is the owner's only (0700).
bool DoCreateFolder(const QString& folder, QString& reason);

// Takes the group's and others' rights from the folder and everything in it: folders become 0700,
// files keep only their owner's rights (0600 for a plain file). Links are neither changed nor followed.
void KeepOwnerOnly(const QString& folder);
