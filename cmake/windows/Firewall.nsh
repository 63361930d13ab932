; The inbound firewall rules of the programs that receive a device's data
; connection. The upload is active FTP: the device connects back to the PC,
; which Windows Defender Firewall blocks for a program it has no rule for,
; and only an administrator may add one. The installer runs elevated, so it
; adds a rule for the window and one for zarno-fwu.exe, each by its program
; path, TCP inbound, for the domain and private profiles. Not for the public
; profile: it is the one of networks Windows does not trust (a hotel's, a
; café's), where a technician's laptop should not take connections at all;
; a device network that Windows counts as public is set to private by an
; administrator (docs/windows.md). The uninstaller removes exactly these two
; rules, by name and program path; nothing else is touched.
!include LogicLib.nsh

!define ZARNO_RULE_WINDOW "Zarno FW Updater"
!define ZARNO_RULE_COMMAND_LINE "Zarno FW Updater (zarno-fwu)"
!define ZARNO_RULE_DESCRIPTION "Lets a Zarno device open the data connection of a firmware upload (active FTP) to this program."

; Runs netsh advfirewall firewall with Arguments; $0 is its exit status.
!macro ZarnoFirewall Arguments
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall ${Arguments}'
  Pop $0
!macroend

!macro ZarnoAddFirewallRule Name Program
  ; A repair or an upgrade replaces the rule instead of adding a second one.
  !insertmacro ZarnoFirewall 'delete rule name="${Name}" program="${Program}"'
  !insertmacro ZarnoFirewall 'add rule name="${Name}" dir=in action=allow protocol=TCP program="${Program}" profile=domain,private enable=yes description="${ZARNO_RULE_DESCRIPTION}"'
  ${If} $0 != 0
    DetailPrint "The firewall rule $\"${Name}$\" could not be added (netsh: $0)."
    MessageBox MB_OK|MB_ICONEXCLAMATION "The firewall rule $\"${Name}$\" could not be added. Until an administrator allows incoming TCP connections to ${Program}, uploads to devices may fail when the device connects back (see the Windows section of the documentation)." /SD IDOK
  ${EndIf}
!macroend

!macro ZarnoAddFirewallRules
  !insertmacro ZarnoAddFirewallRule "${ZARNO_RULE_WINDOW}" "$INSTDIR\bin\ZarnoFWUpdater.exe"
  !insertmacro ZarnoAddFirewallRule "${ZARNO_RULE_COMMAND_LINE}" "$INSTDIR\bin\zarno-fwu.exe"
!macroend

!macro ZarnoRemoveFirewallRules
  !insertmacro ZarnoFirewall 'delete rule name="${ZARNO_RULE_WINDOW}" program="$INSTDIR\bin\ZarnoFWUpdater.exe"'
  !insertmacro ZarnoFirewall 'delete rule name="${ZARNO_RULE_COMMAND_LINE}" program="$INSTDIR\bin\zarno-fwu.exe"'
!macroend
