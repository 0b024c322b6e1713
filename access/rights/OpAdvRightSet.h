#pragma once

#include "shell/lists/ChildForm.h"

// "Наборы прав": the rights-sets tab. Its form holds nothing that acts yet; the persons' rights sets are
// chosen in the user-access dialog.
class TfmOpAdvRightSet : public TChildForm
{
    Q_OBJECT
public:
    TfmOpAdvRightSet(QWidget* owner, QWidget* tabSheet);
};
