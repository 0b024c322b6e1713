// Computations per second of a typical registration-field condition: five comparisons over
// fields, compiled once. The editor re-evaluates every condition of a group on each keystroke.
#include "users/formula/ArtFormula.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

struct Field
{
    QString alias;
    QString value;
};

const std::vector<Field>& fields()
{
    static const std::vector<Field> f = {
        {"last_name", QString::fromUtf8("Иванов")}, {"first_name", QString::fromUtf8("Пётр")},
        {"doc_type", "21"}, {"doc_number", "4510 123456"}, {"resident", "1"}, {"age", "34"},
        {"inn", "770123456789"}, {"limit_amount", "15000.50"}, {"status", "active"}, {"email", ""},
    };
    return f;
}

// The editor's variable callback: the value of the row whose alias matches, case ignored.
void editorValue(const QString& name, int, QString& value, bool)
{
    for (const Field& f : fields()) {
        if (f.alias.size() == name.size() && f.alias.compare(name, Qt::CaseInsensitive) == 0) {
            value = f.value;
            return;
        }
    }
    value.clear();
}

const QString condition = QStringLiteral(
    "(doc_type = 21) AND (resident = 1) AND (age >= 18) AND (limit_amount < 100000) AND (status = 'active')");

void BM_FormulaCompute(benchmark::State& state)
{
    TArtFormula f;
    f.SetExternGetVar(true);
    f.SetOnGetVarValue(editorValue);
    f.Compile(condition);
    if (f.Compute() != "1")
        state.SkipWithError("the condition does not hold");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Compute());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormulaCompute)->Iterations(1000000);

// The editor's own call: ComputeStr compiles the text anew every time.
void BM_FormulaComputeStr(benchmark::State& state)
{
    TArtFormula f;
    f.SetExternGetVar(true);
    f.SetOnGetVarValue(editorValue);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.ComputeStr(condition));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormulaComputeStr);

} // namespace

BENCHMARK_MAIN();
