#pragma once

class QWidget;

// The receipt template editor over the data folder's "report/check_<lang>.dat"; true when it was saved.
bool EditCheckTemplate(QWidget* parent = nullptr);
