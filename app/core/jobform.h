// JobForm: the main form as the spool job sees it (spooljob.h). The form is a
// window; the job only asks it for these steps.
#pragma once

namespace quorin {

class JobForm {
public:
    virtual ~JobForm() = default;

    // Puts the file list "FL1" on the form, showing the current directory
    // with the mask "*.*" (the directory the program was started in).
    virtual void showFileList() = 0;
    // Takes the file list off the form again.
    virtual void removeFileList() = 0;
    // Moves the form out of sight: left edge -2000, top and size unchanged.
    virtual void moveOutOfSight() = 0;
    // Closes the main form, which ends the program.
    virtual void closeMainForm() = 0;
};

} // namespace quorin
