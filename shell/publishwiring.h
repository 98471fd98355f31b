#pragma once
// Installs the publishing dialogs and their hooks into the program.
void installpublishhooks();
