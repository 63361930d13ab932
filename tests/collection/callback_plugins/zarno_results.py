# The playbook tests' stdout callback: the whole run as one JSON document on
# standard output, {"plays": [{"play": ..., "tasks": [{"task": ..., "hosts":
# {HOST: RESULT}}]}], "stats": {HOST: {"ok": ..., "changed": ..., ...}}}, so
# that a test reads each host's result and the run's counts. ansible-core
# brings no such callback of its own; this one is the tests' alone.
from __future__ import absolute_import, division, print_function
__metaclass__ = type

import json

from ansible.plugins.callback import CallbackBase

DOCUMENTATION = '''
    name: zarno_results
    type: stdout
    short_description: the run as one JSON document, for the playbook tests
    description:
      - Each play, its tasks and each host's result, and the counts per host, written at the end.
'''


class CallbackModule(CallbackBase):
    CALLBACK_VERSION = 2.0
    CALLBACK_TYPE = 'stdout'
    CALLBACK_NAME = 'zarno_results'

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.plays = []

    def v2_playbook_on_play_start(self, play):
        self.plays.append({'play': {'name': play.get_name()}, 'tasks': []})

    def v2_playbook_on_task_start(self, task, is_conditional):
        self.plays[-1]['tasks'].append({'task': {'name': task.get_name()}, 'hosts': {}})

    def v2_playbook_on_handler_task_start(self, task):
        self.v2_playbook_on_task_start(task, False)

    def _record(self, result, **flags):
        self.plays[-1]['tasks'][-1]['hosts'][result._host.get_name()] = dict(result._result, **flags)

    def v2_runner_on_ok(self, result):
        self._record(result)

    def v2_runner_on_failed(self, result, ignore_errors=False):
        self._record(result, failed=True)

    def v2_runner_on_skipped(self, result):
        self._record(result, skipped=True)

    def v2_runner_on_unreachable(self, result):
        self._record(result, unreachable=True)

    def v2_playbook_on_stats(self, stats):
        hosts = sorted(stats.processed.keys())
        document = {'plays': self.plays, 'stats': {host: stats.summarize(host) for host in hosts}}
        self._display.display(json.dumps(document, indent=2, sort_keys=True))
