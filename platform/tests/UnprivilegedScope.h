// The superuser opens every file whatever its permissions, so a test run as
// the superuser cannot see a permission refusal. While an UnprivilegedScope
// lives, a superuser process acts as the user "nobody" (its effective user and
// group ids, changed for all its threads together); the superuser's ids come
// back when it goes. What the test reads meanwhile must be readable by others
// (files 0644, folders 0755, as the usual umask makes them).
#pragma once

#include <sys/types.h>
#include <unistd.h>

class UnprivilegedScope
{
  public:
    UnprivilegedScope()
    {
        if (geteuid() != 0)
            return;
        if (setegid(kNobody) != 0)
            return;
        if (seteuid(kNobody) != 0)
        {
            setegid(0);
            return;
        }
        Switched = true;
    }
    ~UnprivilegedScope()
    {
        if (!Switched)
            return;
        if (seteuid(0) == 0)
            setegid(0);
    }
    UnprivilegedScope(const UnprivilegedScope &) = delete;
    UnprivilegedScope &operator=(const UnprivilegedScope &) = delete;

    // True when permissions are checked now (not the superuser, or no longer acting as it).
    bool ChecksPermissions() const { return geteuid() != 0; }

  private:
    static constexpr uid_t kNobody = 65534;
    bool Switched = false;
};
