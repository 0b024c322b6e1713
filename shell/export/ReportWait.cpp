/*
 * Routes the progress of a report run to a stack of wait jobs. Begin pushes a job with the unit it
 * counts in, Page steps the newest job and End drops it. A nested run thus steps its own job, and
 * the outer one resumes afterwards.
 */
#include "shell/export/ReportWait.h"

#include "core/service/WaitJob.h"
#include "platform/report/Report.h"

#include <memory>
#include <vector>

namespace {

class TReportWait : public IReportProgress
{
public:
    void Begin(const QString& what, int count, TReportSteps steps) override
    {
        FJobs.push_back({std::make_unique<TWaitJob>(what), steps == TReportSteps::Rows      ? TWaitJob::TUnit::Rows
                                                          : steps == TReportSteps::Percent ? TWaitJob::TUnit::Percent
                                                                                          : TWaitJob::TUnit::Pages});
        FJobs.back().job->Step(0, count, FJobs.back().unit);
    }

    bool Page(int step, int count) override
    {
        // With no job open the answer is true; otherwise the newest job's Step decides.
        return FJobs.empty() || FJobs.back().job->Step(step, count, FJobs.back().unit);
    }

    void End() override
    {
        if (!FJobs.empty())
            FJobs.pop_back();
    }

private:
    struct TJob
    {
        std::unique_ptr<TWaitJob> job;
        TWaitJob::TUnit unit;
    };
    std::vector<TJob> FJobs;
};

} // namespace

void InstallReportWait()
{
    SetReportProgress(std::make_shared<TReportWait>());
}
