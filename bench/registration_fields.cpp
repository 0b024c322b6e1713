// The registration wizard's pages built from a "getparams_register" answer of 400 field definitions of mixed kinds
// (read from the answer, each with its label and input, the group boxes grown and moved), against the floor of making
// the same 400 controls, each a plain Qt control of its definition's kind beside a plain label, placed on one page.
// Prints both and their ratio (goal <= 2); 400 bare line edits are printed beside them for reference, but are no
// floor: a date edit or a memo costs Qt several line edits to make, and every field also has its label.
#include "cards/sale/RegFields.h"
#include "core/channel/OlderCMD.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kFields = 400;
const int kGroups[] = {11, 12, 13, 31, 32, 41, 42};
// Edits most, then dates, memos, radio buttons, sex lists, check boxes and an unknown kind.
const int kKinds[] = {1, 1, 1, 2, 3, 7, 8, 9, 1, 5};

double gEdits = 0, gFloor = 0, gBuild = 0;

const uCMD_::TResultFields& Answer()
{
    static const uCMD_::TResultFields table = [] {
        uCMD_::TResultFields t;
        t.ColName = {QStringLiteral("num_param"), QStringLiteral("group"), QStringLiteral("control"),
                     QStringLiteral("value"),     QStringLiteral("r_param"), QStringLiteral("optional"),
                     QStringLiteral("param")};
        t.ColCount = int(t.ColName.size());
        for (int i = 0; i < kFields; ++i)
            t.Data.append({QString::number(3000 + i), QString::number(kGroups[i % 7]),
                           QString::number(kKinds[i % 10]), i % 4 ? QString() : QStringLiteral("1"),
                           QStringLiteral("Поле %1").arg(i), QString::number(i % 2), QStringLiteral("field_%1").arg(i)});
        t.RowCount = kFields;
        return t;
    }();
    return table;
}

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PlainEdits(benchmark::State& state)
{
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QWidget page;
        for (int i = 0; i < kFields; ++i) {
            auto* edit = new QLineEdit(&page);
            edit->setGeometry(184, 24 + 27 * i, 230, 21);
        }
        benchmark::DoNotOptimize(page.children().size());
        best = std::min(best, Seconds(t0));
    }
    gEdits = best;
}

// Each field's kind as Qt makes it, and its label, with no reading, naming or marking.
void BM_PlainControlsOfTheSameKinds(benchmark::State& state)
{
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QWidget page;
        for (int i = 0; i < kFields; ++i) {
            const int top = 24 + 27 * i;
            auto* label = new QLabel(QStringLiteral("Поле %1").arg(i), &page);
            label->setGeometry(8, top, 172, 17);
            QWidget* input = nullptr;
            switch (kKinds[i % 10]) {
            case 2:
                input = new QDateEdit(&page);
                break;
            case 3:
                input = new QPlainTextEdit(&page);
                break;
            case 7:
                input = new QRadioButton(&page);
                break;
            case 8: {
                auto* combo = new QComboBox(&page);
                combo->addItems({QStringLiteral("Мужской"), QStringLiteral("Женский")});
                input = combo;
                break;
            }
            case 9:
                input = new QCheckBox(&page);
                break;
            default:
                input = new QLineEdit(&page);
                break;
            }
            input->setGeometry(184, top - 3, 230, 21);
        }
        benchmark::DoNotOptimize(page.children().size());
        best = std::min(best, Seconds(t0));
    }
    gFloor = best;
}

void BM_RegistrationPages(benchmark::State& state)
{
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QWidget page;
        QList<QGroupBox*> boxes;
        for (int g : kGroups) {
            auto* box = new QGroupBox(QStringLiteral("Группа %1").arg(g), &page);
            box->setObjectName(QStringLiteral("gb%1").arg(g));
            box->setGeometry(8, 8, 580, 24);
            boxes << box;
        }
        const int bottom = regfields::BuildGroups(boxes, regfields::ReadDefs(&Answer()));
        benchmark::DoNotOptimize(bottom);
        best = std::min(best, Seconds(t0));
    }
    gBuild = best;
}

BENCHMARK(BM_PlainEdits)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainControlsOfTheSameKinds)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RegistrationPages)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Answer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gEdits > 0 && gFloor > 0 && gBuild > 0) {
        std::printf("%d field definitions in %zu groups (best run of each)\n", kFields, std::size(kGroups));
        std::printf("bare line edits (reference):   %8.2f ms\n", gEdits * 1e3);
        std::printf("plain controls and labels:     %8.2f ms\n", gFloor * 1e3);
        std::printf("registration pages:            %8.2f ms\n", gBuild * 1e3);
        std::printf("pages / bare line edits: %.2f\n", gBuild / gEdits);
        std::printf("pages / floor: %.2f (goal <= 2)\n", gBuild / gFloor);
    }
    return 0;
}
