"""tzdata's leap-seconds.list as a test oracle."""

import os

import pytest

LEAP_SECONDS_LIST = "/usr/share/zoneinfo/leap-seconds.list"
NTP_TO_UNIX = 2208988800  # seconds from 1900-01-01 to 1970-01-01


def tzdata_steps():
    """(Unix seconds of the midnight a step takes effect, TAI-UTC from then);
    skips the test when tzdata's list is not installed."""
    if not os.path.exists(LEAP_SECONDS_LIST):
        pytest.skip("tzdata's leap-seconds.list is not installed")
    steps = []
    with open(LEAP_SECONDS_LIST, encoding="ascii") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                ntp, offset = line.split()[:2]
                steps.append((int(ntp) - NTP_TO_UNIX, int(offset)))
    return steps
