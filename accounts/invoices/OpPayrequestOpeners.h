#pragma once

// The invoices and the e-shops with their openers: the two invoice lists, the invoice dialog and the e-shop list.
void RegisterPayrequestOpeners();
