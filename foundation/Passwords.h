#pragma once
// The stored form of a program user's password: a bcrypt hash (60 characters, the column's
// width). Older catalogues hold the password scrambler's output instead; such a value is still
// accepted, and the login replaces it by a hash.
#include <QString>

// What is hashed and compared: the password trimmed and in upper case, so a password typed in
// either case or with blanks around it is the same password.
QString NormalisedPassword(const QString &password);

// A new bcrypt hash of the normalised password with a fresh salt. Raises std::runtime_error
// when the system's crypt library cannot make one.
QString HashPassword(const QString &password);

// Whether the password matches the stored form. *legacy tells that the stored form is an old
// scrambled value, which the caller should replace by HashPassword.
bool PasswordMatches(const QString &password, const QString &stored, bool *legacy = nullptr);
