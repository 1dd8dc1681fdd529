#pragma once

// The updater's error codes: each failure records one of them, and the run
// reports it on the display, in its error file and on standard error.
namespace Quarl::update {

enum UpdateError {
    NO_ERROR = 0,
    DESCRIPTION_UNREADABLE = 610,
    RUN_LIST_FAILED = 613,
    MODE_NOT_SET = 620,
    PATH_NOT_ALLOWED = 642,
    OLD_BACKUP_NOT_REMOVED = 653,
    BACKUP_NOT_MADE = 654,
    COPY_NOT_MOVED = 655,
    SIGNATURE_FAILED = 668,
};

} // namespace Quarl::update
