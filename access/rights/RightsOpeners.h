#pragma once

// Rights and security: the command directory, the persons and their rights, one-time keys, web-cabinet access,
// one-click payment and Ident, super-user blocks, territories, registration form parameters and the archive
// database dialog.
void RegisterRightsOpeners();
