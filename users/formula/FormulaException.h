#pragma once

#include <QString>

#include <cmath>
#include <cstdint>
#include <exception>

// Every failure of compiling or computing a formula is one of these; the host shows message().
class FormulaError : public std::exception
{
public:
    explicit FormulaError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Compilation errors (with their code and position) and the evaluator's own run-time errors.
class FormulaException : public FormulaError
{
public:
    explicit FormulaException(QString message, int code = 0, int position = 0, int line = 0, int column = 0)
        : FormulaError(std::move(message)), m_code(code), m_position(position), m_line(line), m_column(column)
    {
    }
    // 0 for run-time errors, else the compilation error code.
    int code() const { return m_code; }
    // 1-based character index, line and column of the offending token in the formula text.
    int position() const { return m_position; }
    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    int m_code;
    int m_position;
    int m_line;
    int m_column;
};

// A text that is not a number, an impossible date, a picture that cannot be applied.
class FormulaConvertError : public FormulaError
{
public:
    using FormulaError::FormulaError;
};

// Division by zero, a result out of range, an argument outside a function's domain.
class FormulaMathError : public FormulaError
{
public:
    using FormulaError::FormulaError;
};

// An invalid LIKE mask.
class EMaskException : public FormulaError
{
public:
    using FormulaError::FormulaError;
};

// The arithmetic checks that the evaluator and the functions share.
namespace formulamath {

[[noreturn]] inline void InvalidOp() { throw FormulaMathError(QStringLiteral("Недопустимая арифметическая операция")); }
[[noreturn]] inline void Overflow() { throw FormulaMathError(QStringLiteral("Переполнение при вычислении")); }

// A result that is not a number or is infinite fails as the arithmetic that made it.
inline double Checked(double r)
{
    if (std::isnan(r))
        InvalidOp();
    if (std::isinf(r))
        Overflow();
    return r;
}

// The whole part of `v`; one that a 64-bit integer cannot hold is an invalid operation.
inline int64_t Whole(double v)
{
    const double t = std::trunc(v);
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
        InvalidOp();
    return int64_t(t);
}

} // namespace formulamath
