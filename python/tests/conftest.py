"""Shared fixtures: the host zones the zone-dependent tests run under, and a
child interpreter for scenarios that need a process of their own."""

import os
import subprocess
import sys
import time

import pytest

# UTC, five hours west with daylight saving, and zones whose standard offset
# changed since 1970 or is not a whole hour.
ZONES = ["UTC", "EST5EDT", "Europe/Moscow", "Asia/Kathmandu", "Pacific/Apia",
         "America/Caracas"]
PACKAGE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def set_env(name, value):
    if value is None:
        os.environ.pop(name, None)
    else:
        os.environ[name] = value


@pytest.fixture(params=ZONES)
def host_zone(request):
    """Runs the test with the host zone set to each of ZONES in turn."""
    saved = os.environ.get("TZ")
    set_env("TZ", request.param)
    time.tzset()
    yield request.param
    set_env("TZ", saved)
    time.tzset()


def run_python(code, **env):
    """Runs code in a fresh interpreter that imports this source tree.

    Keyword arguments set environment variables; None unsets one.
    """
    child_env = dict(os.environ)
    child_env["PYTHONPATH"] = PACKAGE_ROOT
    for name, value in env.items():
        if value is None:
            child_env.pop(name, None)
        else:
            child_env[name] = value
    # From "/", so the working directory never shadows PYTHONPATH.
    return subprocess.run([sys.executable, "-c", code], env=child_env, cwd="/",
                          capture_output=True, text=True, check=False)
