// The privilege level of the setup process: decided once at start-up, read by the wizard.
#pragma once

// The level the wizard runs with.
enum privileges : int {
    privNormalUser = 0,  // the user's normal rights
    privAllUsers = 1,    // may install for all users (elevated, or an administrator without UAC)
};
