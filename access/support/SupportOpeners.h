#pragma once

// The support desk and user checks: the topics list and the correspondence, the notifications worker and its
// settings, the passport checks, mass registration and the dealer's registration data.
void RegisterSupportOpeners();
