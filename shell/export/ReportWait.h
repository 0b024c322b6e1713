#pragma once

// A long print or PDF of a report shows the service object's wait window with what it does and the page it is
// at, repainted, with "Прервать" to stop it; installed once for the whole program.
void InstallReportWait();
