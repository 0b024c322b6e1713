#pragma once

#include "users/formula/FormulaCode.h"
#include "users/formula/FormulaException.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <random>

// Compiles and computes formulas: the edit conditions that the server writes for registration
// fields. A formula reads outside variables through the host's callback; every computation is
// bounded in steps and text size, because conditions come from outside and run on the UI thread.
class TArtFormula
{
public:
    // The value of an outside variable (`index` 0 except when a function walks all its values).
    using GetVarValueFunc = std::function<void(const QString& name, int index, QString& value, bool wantNumber)>;
    // How many values an outside variable has (for the aggregates).
    using GetVarsCountFunc = std::function<void(const QString& name, int& count, bool wantNumber)>;
    // INPUT: false when cancelled. Without a hook INPUT gives an empty text and opens nothing.
    using InputFunc = std::function<bool(const QString& caption, const QString& prompt, QString& value)>;
    // MSG: the button pressed. Without a hook MSG gives 0 and opens nothing.
    using MsgFunc = std::function<int(const QString& text, const QString& caption, int style)>;
    using ClockFunc = std::function<QDateTime()>;
    using RandomFunc = std::function<double()>;  // from 0 (included) to 1 (excluded)

    static constexpr qint64 DefaultStepLimit = 1'000'000;
    static constexpr qsizetype MaxTextLength = 1 << 20;
    static constexpr int MaxNesting = 200;

    TArtFormula();
    ~TArtFormula();
    TArtFormula(const TArtFormula&) = delete;
    TArtFormula& operator=(const TArtFormula&) = delete;

    // Switches.
    void SetCaseSensitive(bool on) { fcasesensitive = on; }
    bool CaseSensitive() const { return fcasesensitive; }
    void SetCaseSensitiveString(bool on) { fcasesensitivestring = on; }
    bool CaseSensitiveString() const { return fcasesensitivestring; }
    void SetTestUsedVars(bool on) { ftestused = on; }
    void SetUnQuotedString(bool on) { funquotedstring = on; }
    void SetExternGetVar(bool on) { fexgetvar = on; }
    void SetNoLeadZero(bool on) { fnozero = on; }
    void SetZeroEmptyString(bool on) { fzero = on; }
    // Step mode: pending events are processed before each instruction; Stop() ends the run.
    void SetStep(bool on) { fstep = on; }
    void Stop() { fstop = true; }

    void SetOnGetVarValue(GetVarValueFunc f) { fgetvar = std::move(f); }
    void SetOnGetVarsCount(GetVarsCountFunc f) { fgetvarscount = std::move(f); }
    void SetOnInput(InputFunc f) { finput = std::move(f); }
    void SetOnMsg(MsgFunc f) { fmsg = std::move(f); }
    void SetClock(ClockFunc f) { fclock = std::move(f); }
    void SetRandom(RandomFunc f) { frandom = std::move(f); }
    void SetStepLimit(qint64 steps) { fsteplimit = steps; }

    // Throws FormulaException with the compilation error's message, code and position.
    void Compile(const QString& text, const QStringList& paramNames = {});
    // Runs the compiled formula; parameter values go in and come back out (assignments reach
    // the caller). The result is the value left by the formula, as text.
    QString Compute(QStringList& paramValues);
    QString Compute();
    QString ComputeStr(const QString& text);
    QString ComputeStr(const QString& text, QStringList& paramValues, const QStringList& paramNames);

    // Adds a keyword replaced by `value` wherever it is read; a name already present is refused.
    void AddUserConstant(const QString& name, const QString& value);

    // The last compilation's error: code (0 = none), 1-based character index, line and column.
    int ErrorCode() const { return ferror; }
    int ErrorPosition() const { return ferrorpos; }
    int ErrorLine() const { return ferrorline; }
    int ErrorColumn() const { return ferrorcolumn; }
    static QString ErrString(int code, const QString& detail = {});

    // Services of the built-in functions.
    double ToNumber(const TCalcItem& item);
    QString ToText(const TCalcItem& item);
    // Number and text of one item, the host asked at most once: false when it is no number.
    bool TryNumber(const TCalcItem& item, double& value, QString* text = nullptr);
    void AddVar(const QString& name, const TCalcItem& value);
    bool FindVar(const QString& name) const;
    TCalcItem GetVar(const QString& name) const;
    void SetVar(const QString& name, const TCalcItem& value);
    double IncVar(const QString& name, double delta);
    // Walks the arguments of a variable-count function from the last to the first, an outside
    // variable standing for all its values.
    void StartGetVars(const TCalcItem* args, int count);
    bool GetNextVar(TCalcItem& value, bool wantNumber);
    // Bounds: a created text may not exceed MaxTextLength; work over long texts counts as steps.
    void ChargeText(qsizetype length);
    void ChargeWork(qsizetype length);

    bool InputHook(const QString& caption, const QString& prompt, QString& value);
    int MsgHook(const QString& text, const QString& caption, int style);
    QDateTime Now() const;
    double Random();
    void Randomize();

private:
    friend class TFormulaCompiler;

    const QString& VarName(const TCalcItem& item) const { return fcompiled[size_t(item.data)].str; }
    QString HostValue(const QString& name, int index, bool wantNumber);
    bool TextToNumber(const QString& text, bool outside, double& value);
    QString Run();
    void ClearVars(const QStringList& params);
    QString VarKey(const QString& name) const;
    int Compare(const TCalcItem& l, const TCalcItem& r);
    // The number of an operand (true) or only its text; `holder` keeps a value asked from the host.
    bool Resolve(const TCalcItem& item, double& value, const QString*& text, QString& holder);
    [[noreturn]] void StepLimitExceeded() const;

    bool fcasesensitive = false;
    bool fcasesensitivestring = true;
    bool ftestused = false;
    bool funquotedstring = false;
    bool fexgetvar = false;
    bool fnozero = false;
    bool fzero = false;
    bool fstep = false;
    bool fstop = false;

    GetVarValueFunc fgetvar;
    GetVarsCountFunc fgetvarscount;
    InputFunc finput;
    MsgFunc fmsg;
    ClockFunc fclock;
    RandomFunc frandom;
    std::mt19937_64 frng;

    QHash<QString, QString> ConstTable;
    FProgram fcompiled;
    QStringList fparamnames;

    // Parameters first, then the local variables of the running computation.
    QStringList varnames;
    std::vector<TCalcItem> values;
    QHash<QString, int> varindex;

    std::vector<TCalcItem> C;  // the value stack
    qint64 fsteps = 0;
    qint64 fsteplimit = DefaultStepLimit;

    const TCalcItem* gvargs = nullptr;
    int npos = 0;       // next argument, counting down
    int gvcnt = 0;      // values of the current outside variable
    int gvpos = 0;
    QString gvname;

    int ferror = 0;
    int ferrorpos = 0;
    int ferrorline = 0;
    int ferrorcolumn = 0;
};
