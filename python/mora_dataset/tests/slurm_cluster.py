"""A throw-away one-node Slurm cluster for the tests: munged, slurmctld and
slurmd started as root under one scratch folder (nothing under /etc is read or
written; SLURM_CONF points the commands at the folder's slurm.conf), and
stopped again with every process waited for.

Ports are chosen free at start, so that two test runs on one machine do not
meet. Needs Debian's slurm-wlm and munge.
"""

import os
import shutil
import socket
import subprocess
import time

import pytest

DAEMONS = ("munged", "mungekey", "slurmctld", "slurmd", "sbatch", "squeue", "scontrol", "sinfo")


def free_ports(count):
    sockets = [socket.socket() for _ in range(count)]
    try:
        for s in sockets:
            s.bind(("127.0.0.1", 0))
        return [s.getsockname()[1] for s in sockets]
    finally:
        for s in sockets:
            s.close()


def find(name):
    return shutil.which(name) or next((path for path in (f"/usr/sbin/{name}", f"/usr/bin/{name}")
                                       if os.path.exists(path)), None)


class OneNodeSlurm:
    """`cpus` CPUs on one node; `max_array_size` sets MaxArraySize (Slurm's
    default is 1001); `cores` pins the daemons, and so the jobs they start, to
    those cores (None: no pinning)."""

    def __init__(self, base, cpus=4, max_array_size=None, cores="0,1"):
        self.base = os.path.abspath(base)
        self.cpus = cpus
        self.max_array_size = max_array_size
        self.cores = cores
        self.processes = []
        self.conf = os.path.join(self.base, "etc", "slurm.conf")

    def missing(self):
        return [name for name in DAEMONS if find(name) is None]

    @staticmethod
    def unavailable():
        """Why the daemons cannot run on this machine, or None: slurmctld and
        slurmd set their groups (root in a container may not), and slurmd needs
        a cgroup file system under /sys/fs/cgroup, which a container or a chroot
        may lack."""
        try:
            os.setgroups(os.getgroups())
        except PermissionError as error:
            return f"the Slurm daemons set their groups, and this user cannot (setgroups: {error.strerror})"
        with open("/proc/self/mounts") as mounts:
            kinds = {fields[2] for fields in map(str.split, mounts)
                     if len(fields) > 2 and (fields[1] + "/").startswith("/sys/fs/cgroup/")}
        if not kinds & {"cgroup", "cgroup2"}:
            return "slurmd needs cgroups, and no cgroup file system is mounted under /sys/fs/cgroup"
        return None

    @property
    def environment(self):
        return dict(os.environ, SLURM_CONF=self.conf)

    def start(self, timeout=30.0):
        """Starts the daemons; skips the test (with the reason) on a machine
        where slurmd cannot run."""
        reason = self.unavailable()
        if reason:
            pytest.skip(reason)
        b = self.base
        for sub in ("etc", "state", "spool", "run", "log", "munge"):
            os.makedirs(os.path.join(b, sub), exist_ok=True)
        # munged wants every folder above its socket open to all (execute).
        os.chmod(b, 0o755)
        os.chmod(os.path.join(b, "munge"), 0o755)
        munge = os.path.join(b, "munge")
        subprocess.run([find("mungekey"), "-c", "-k", f"{munge}/munge.key"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.spawn("munged", [find("munged"), "-F", f"--key-file={munge}/munge.key",
                              f"--socket={munge}/munge.socket.2", f"--pid-file={munge}/munged.pid",
                              f"--log-file={munge}/munged.log", f"--seed-file={munge}/munged.seed"])
        self.wait_for(lambda: os.path.exists(f"{munge}/munge.socket.2"), timeout, "munged socket")
        host = socket.gethostname().split(".")[0]
        controller_port, node_port = free_ports(2)
        with open(self.conf, "w") as stream:
            stream.write(f"""ClusterName=test
SlurmctldHost={host}(127.0.0.1)
SlurmctldPort={controller_port}
SlurmdPort={node_port}
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket={munge}/munge.socket.2
StateSaveLocation={b}/state
SlurmdSpoolDir={b}/spool
SlurmctldPidFile={b}/run/slurmctld.pid
SlurmdPidFile={b}/run/slurmd.pid
SlurmctldLogFile={b}/log/slurmctld.log
SlurmdLogFile={b}/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MailProg=/bin/true
ReturnToService=2
SlurmdParameters=config_overrides
{f"MaxArraySize={self.max_array_size}" if self.max_array_size else ""}
NodeName={host} CPUs={self.cpus} RealMemory=2000 NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=debug Nodes=ALL Default=YES MaxTime=INFINITE State=UP
""")
        # The daemons share two cores, as the tasks they start do.
        pin = ["taskset", "-c", self.cores] if self.cores and shutil.which("taskset") else []
        self.controller_command = pin + [find("slurmctld"), "-D", "-c"]
        self.spawn("slurmctld", self.controller_command)
        self.wait_for(lambda: self.command("scontrol", "ping").returncode == 0
                      and "UP" in self.command("scontrol", "ping").stdout, timeout, "slurmctld")
        self.spawn("slurmd", pin + [find("slurmd"), "-D"])
        try:
            self.wait_for(lambda: self.command("sinfo", "-h", "-o", "%T").stdout.strip() == "idle",
                          timeout, "an idle node")
        except RuntimeError:
            # cgroups that slurmd cannot use (another layout, no rights in them).
            with open(os.path.join(b, "log", "slurmd.out"), errors="replace") as log:
                said = [line.strip() for line in log if "cgroup" in line]
            if said:
                pytest.skip(f"slurmd cannot use the cgroups of this machine: {said[0]}")
            raise

    def restart_controller_forgetting_jobs(self, timeout=30.0):
        """Restarts slurmctld on a cleared state, so that it no longer knows
        any job, as after a job record was purged."""
        self.command("scontrol", "shutdown", "slurmctld")
        for name, process in self.processes:
            if name == "slurmctld":
                process.wait(timeout)
        self.processes = [(name, process) for name, process in self.processes if name != "slurmctld"]
        self.spawn("slurmctld", self.controller_command)
        self.wait_for(lambda: "UP" in self.command("scontrol", "ping").stdout, timeout, "slurmctld")

    def spawn(self, name, command):
        log = open(os.path.join(self.base, "log", f"{name}.out"), "w")
        process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                   env=self.environment)
        log.close()
        self.processes.append((name, process))

    def command(self, *words):
        return subprocess.run([find(words[0])] + list(words[1:]), capture_output=True, text=True,
                              env=self.environment)

    def wait_for(self, condition, timeout, what):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for name, process in self.processes:
                if process.poll() is not None:
                    raise RuntimeError(f"{name} ended with status {process.returncode}; "
                                       f"see {self.base}/log/{name}.out")
            if condition():
                return
            time.sleep(0.1)
        raise RuntimeError(f"no {what} after {timeout} s; logs in {self.base}/log")

    def stop(self, timeout=20.0):
        if any(name.startswith("slurm") and process.poll() is None for name, process in self.processes):
            self.command("scancel", "--user=root")
            self.command("scontrol", "shutdown")
        end = time.monotonic() + timeout
        for name, process in reversed(self.processes):
            if name == "munged" and process.poll() is None:
                process.terminate()
            try:
                process.wait(max(0.1, end - time.monotonic()))
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.processes = []
