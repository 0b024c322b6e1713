#pragma once

#include "core/text/CodeWords.h"

// The validation states of a payment form ("validation_status"), by their codes: the forms list offers them as its
// filter and every list of forms names a form's state by them.
const TCodeWords& FormValidationWords();
