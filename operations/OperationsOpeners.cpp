#include "operations/OperationsOpeners.h"

void RegisterOperationsOpeners()
{
}
