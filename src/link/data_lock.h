#pragma once
// The meter's data locked by a job. The lock code goes to register 0 when
// the lock is made; once that frame went out, the release (code 0) follows
// on every way out, whatever the lock's reply was: a damaged or missing
// echo may still have locked the meter.
#include "link/endpoint.h"
#include "link/register_map.h"

namespace meter {

class DataLock {
public:
    // Writes code to register 0 through ep. Throws LinkBusy or LinkError
    // when nothing was sent (no release follows then).
    explicit DataLock(LinkEndpoint& ep, int code = codes::lock_page_0);
    ~DataLock();  // release()
    DataLock(const DataLock&) = delete;
    DataLock& operator=(const DataLock&) = delete;

    // The meter acknowledged the lock.
    bool taken() const { return taken_; }
    explicit operator bool() const { return taken_; }
    // The release, now and once; its outcome changes nothing.
    void release();
    // A read of the report windows' form releases the data itself: nothing
    // is left to send.
    void released_by_read() { pending_ = false; }

private:
    LinkEndpoint& ep_;
    bool taken_ = false;
    bool pending_ = false;
};

}  // namespace meter
