#include "link/data_lock.h"

namespace meter {

DataLock::DataLock(LinkEndpoint& ep, int code) : ep_(ep)
{
    taken_ = ep_.para_set(reg::command, code, tp_integer);
    pending_ = true;
}

DataLock::~DataLock() { release(); }

void DataLock::release()
{
    if (!pending_)
        return;
    pending_ = false;
    try {
        ep_.para_set(reg::command, codes::release, tp_integer);
    } catch (const LinkError&) {
        // Nothing could be sent; the next job's lock and release reset the meter.
    }
}

}  // namespace meter
