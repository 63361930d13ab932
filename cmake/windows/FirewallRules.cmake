# The inbound firewall rules of the programs that receive a device's data
# connection, once for the whole Windows delivery: the NSIS installer
# (Firewall.nsh.in), the MSI (Msi.cmake, which includes this file when CPack
# runs it) and the zip's README.txt take their names, programs and texts from
# here.
#
# The upload is active FTP: the device connects back to the PC, which Windows
# Defender Firewall blocks for a program it has no rule for, and only an
# administrator may add one. So each installer, running elevated, adds a rule
# for the window and one for zarno-fwu.exe, each by its program path, TCP
# inbound, for the domain and private profiles. Not for the public profile:
# it is the one of networks Windows does not trust (a hotel's, a café's),
# where a technician's laptop should not take connections at all; a device
# network that Windows counts as public is set to private by an administrator
# (docs/windows.md). An uninstall removes exactly these two rules, by name and
# program path; nothing else is touched.

# Each rule: its name, then the program of bin\ it lets in.
set(ZARNO_FIREWALL_RULES
    "Zarno FW Updater|ZarnoFWUpdater.exe"
    "Zarno FW Updater (zarno-fwu)|zarno-fwu.exe")
set(ZARNO_FIREWALL_DESCRIPTION
    "Lets a Zarno device open the data connection of a firmware upload (active FTP) to this program.")

# zarno_firewall_arguments(<out> add|delete <name> <program path>): the
# arguments of netsh for adding the rule <name> of the program at <program
# path>, or for deleting it (by name and program path, so that a rule of the
# same name for another program stays).
function(zarno_firewall_arguments out verb name program)
  if(verb STREQUAL "add")
    set(_rule "add rule name=\"${name}\" dir=in action=allow protocol=TCP program=\"${program}\" \
profile=domain,private enable=yes description=\"${ZARNO_FIREWALL_DESCRIPTION}\"")
  elseif(verb STREQUAL "delete")
    set(_rule "delete rule name=\"${name}\" program=\"${program}\"")
  else()
    message(FATAL_ERROR "zarno_firewall_arguments: add or delete, not \"${verb}\"")
  endif()
  set(${out} "advfirewall firewall ${_rule}" PARENT_SCOPE)
endfunction()
