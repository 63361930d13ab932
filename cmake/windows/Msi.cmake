# Run by CPack's External generator (CPACK_EXTERNAL_PACKAGE_SCRIPT) once it
# has installed the delivery into its staging folder, CPACK_TEMPORARY_DIRECTORY,
# as for the installer and the zip (stripped and signed): makes of that tree
# the Windows Installer package <CPACK_PACKAGE_FILE_NAME>.msi with Debian's
# wixl and signs it. cmake/WindowsInstaller.cmake sets what it reads:
#   CPACK_ZARNO_MSI_TITLE         the product's name, as Apps & Features shows it
#   CPACK_ZARNO_MSI_UPGRADE_CODE  the product's fixed UpgradeCode
#   CPACK_ZARNO_HELP_LINK         Apps & Features' help link
#   CPACK_ZARNO_MSI_ICON          the icon of the Apps & Features entry
#   CPACK_ZARNO_WIXL              wixl
#   CPACK_ZARNO_SIGN_SCRIPT       sign.sh, which signs a file in place
# and CPack's own CPACK_PACKAGE_VERSION (the product's version, as Windows
# Installer compares it), CPACK_PACKAGE_VENDOR (the publisher) and
# CPACK_PACKAGE_INSTALL_DIRECTORY (the folder under Program Files).
#
# The product code is new for each version and fixed for it: a name-based
# UUID of the package's file name (which holds the version) under the
# UpgradeCode. So a later version replaces an earlier one, a rebuild of one
# version is the same product, and an IT department knows the code before it
# deploys. Each file is a component of its own, whose GUID is a name-based
# UUID of its path: the same file keeps its component from version to
# version. The firewall rules of FirewallRules.cmake are added and removed by
# deferred custom actions that run the system's netsh (docs/windows.md says
# why so).
include("${CMAKE_CURRENT_LIST_DIR}/FirewallRules.cmake")

foreach(_name CPACK_ZARNO_MSI_TITLE CPACK_ZARNO_MSI_UPGRADE_CODE CPACK_ZARNO_HELP_LINK CPACK_ZARNO_MSI_ICON
              CPACK_ZARNO_WIXL CPACK_ZARNO_SIGN_SCRIPT)
  if(NOT ${_name})
    message(FATAL_ERROR "Msi.cmake: ${_name} is not set")
  endif()
endforeach()
set(_staging "${CPACK_TEMPORARY_DIRECTORY}")
set(_msi "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.msi")
set(_wxs "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.wxs")
string(UUID _product_code NAMESPACE "${CPACK_ZARNO_MSI_UPGRADE_CODE}" NAME "product ${CPACK_PACKAGE_FILE_NAME}"
       TYPE SHA1 UPPER)
string(UUID _start_menu_guid NAMESPACE "${CPACK_ZARNO_MSI_UPGRADE_CODE}" NAME "component Start menu" TYPE SHA1 UPPER)

# zarno_xml(<out> <text>): Text for an XML attribute.
function(zarno_xml out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The texts that go into formatted columns (the product's name, the folder,
# netsh's command lines) must be free of the brackets and braces that Windows
# Installer would read as its own formatting.
foreach(_text IN LISTS CPACK_ZARNO_MSI_TITLE CPACK_PACKAGE_INSTALL_DIRECTORY ZARNO_FIREWALL_RULES
                       ZARNO_FIREWALL_DESCRIPTION)
  if(_text MATCHES "[][{}]")
    message(FATAL_ERROR "Msi.cmake: \"${_text}\" holds a bracket or a brace, which Windows Installer would format")
  endif()
endforeach()

# An identifier of the package's tables for the path Path: Prefix and the
# path made an identifier (bin/zarno-fwu.exe: F_bin_zarno_fwu_exe).
function(zarno_msi_id out prefix path)
  string(MAKE_C_IDENTIFIER "${path}" _id)
  set(_id "${prefix}_${_id}")
  string(LENGTH "${_id}" _length)
  if(_length GREATER 72)  # the tables' limit
    string(MD5 _hash "${path}")
    set(_id "${prefix}_${_hash}")
  endif()
  set(${out} "${_id}" PARENT_SCOPE)
endfunction()

# The folders and files of the staging tree, as nested Directory elements
# with a component per file. The window's file carries the Start-menu
# shortcut.
file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE "${_staging}" "${_staging}/*")
list(SORT _files)
list(FIND _files "bin/ZarnoFWUpdater.exe" _window)
if(_window EQUAL -1)
  message(FATAL_ERROR "Msi.cmake: the staging folder ${_staging} has no bin/ZarnoFWUpdater.exe")
endif()
zarno_xml(_title "${CPACK_ZARNO_MSI_TITLE}")
set_property(GLOBAL PROPERTY ZARNO_MSI_COMPONENTS "")
function(zarno_msi_directory out folder indent)
  set(_xml "")
  file(GLOB _entries LIST_DIRECTORIES true RELATIVE "${_staging}/${folder}" "${_staging}/${folder}/*")
  list(SORT _entries)
  foreach(_entry IN LISTS _entries)
    if(folder)
      set(_path "${folder}/${_entry}")
    else()
      set(_path "${_entry}")
    endif()
    zarno_xml(_name "${_entry}")
    if(IS_DIRECTORY "${_staging}/${_path}")
      zarno_msi_id(_id D "${_path}")
      zarno_msi_directory(_inner "${_path}" "${indent}  ")
      string(APPEND _xml "${indent}<Directory Id=\"${_id}\" Name=\"${_name}\">\n${_inner}${indent}</Directory>\n")
      continue()
    endif()
    zarno_msi_id(_component C "${_path}")
    zarno_msi_id(_file F "${_path}")
    string(UUID _guid NAMESPACE "${CPACK_ZARNO_MSI_UPGRADE_CODE}" NAME "component ${_path}" TYPE SHA1 UPPER)
    file(RELATIVE_PATH _source "${CPACK_TOPLEVEL_DIRECTORY}" "${_staging}/${_path}")
    zarno_xml(_source "${_source}")
    string(APPEND _xml "${indent}<Component Id=\"${_component}\" Guid=\"${_guid}\" Win64=\"yes\">\n"
                       "${indent}  <File Id=\"${_file}\" Name=\"${_name}\" Source=\"${_source}\" KeyPath=\"yes\"")
    if(_path STREQUAL "bin/ZarnoFWUpdater.exe")
      string(APPEND _xml ">\n${indent}    <Shortcut Id=\"StartMenuShortcut\" Directory=\"ProductMenuFolder\" "
                         "Name=\"Zarno FW Updater\" WorkingDirectory=\"D_bin\" Advertise=\"no\"/>\n"
                         "${indent}  </File>\n")
    else()
      string(APPEND _xml "/>\n")
    endif()
    string(APPEND _xml "${indent}</Component>\n")
    set_property(GLOBAL APPEND PROPERTY ZARNO_MSI_COMPONENTS "${_component}")
  endforeach()
  set(${out} "${_xml}" PARENT_SCOPE)
endfunction()
zarno_msi_directory(_tree "" "          ")
get_property(_components GLOBAL PROPERTY ZARNO_MSI_COMPONENTS)
set(_component_refs "")
foreach(_component IN LISTS _components ProductMenuFolder)
  string(APPEND _component_refs "      <ComponentRef Id=\"${_component}\"/>\n")
endforeach()

# The firewall rules, each by three custom actions that run the system's
# netsh (its path in ZARNO_NETSH, set once the folders are known) elevated:
# deferred and not impersonated, so as the installer's service, which may
# change the firewall, not as the user who started the install:
# - at an install or a repair, after the files: the rule's deletion, then
#   its addition, so that a repair never doubles it;
# - at an uninstall, before the files go: the rule's deletion. A major
#   upgrade uninstalls the older version first, rules and all.
# netsh's status is not checked ("ignore"): a deletion of a rule that is not
# there fails, and an install does not fail for want of the firewall service
# (the NSIS installer goes on too; /l*v logs netsh's status). A deferred
# action's command line is formatted when the install script is written, so
# [D_bin] is the install folder's bin\ at an uninstall too. wixl makes no
# rollback actions (Execute="rollback" comes out as an immediate action), so
# there are none: an install that fails after the additions leaves the rules,
# which the next install replaces.
# wixl places actions given by After= wrongly, so each has its number in the
# standard sequence: FindNetsh after CostFinalize (1000), the removals before
# RemoveFiles (3500), the additions after InstallFiles (4000).
set(_actions "    <CustomAction Id=\"FindNetsh\" Property=\"ZARNO_NETSH\" Value=\"[System64Folder]netsh.exe\"/>\n")
set(_sequence "      <Custom Action=\"FindNetsh\" Sequence=\"1001\"/>\n"
              "      <RemoveExistingProducts Sequence=\"1401\"/>\n")
set(_index 0)
foreach(_rule IN LISTS ZARNO_FIREWALL_RULES)
  string(REPLACE "|" ";" _fields "${_rule}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _program)
  zarno_firewall_arguments(_delete delete "${_name}" "[D_bin]${_program}")
  zarno_firewall_arguments(_add add "${_name}" "[D_bin]${_program}")
  zarno_xml(_delete "${_delete}")
  zarno_xml(_add "${_add}")
  math(EXPR _index "${_index} + 1")
  math(EXPR _remove_at "3400 + ${_index}")
  math(EXPR _add_at "3999 + 2 * ${_index}")
  set(_id "FirewallRule${_index}")
  set(_ca "Property=\"ZARNO_NETSH\" Impersonate=\"no\" Return=\"ignore\"")
  string(APPEND _actions
         "    <CustomAction Id=\"${_id}Replace\" ${_ca} Execute=\"deferred\" ExeCommand=\"${_delete}\"/>\n"
         "    <CustomAction Id=\"${_id}Add\" ${_ca} Execute=\"deferred\" ExeCommand=\"${_add}\"/>\n"
         "    <CustomAction Id=\"${_id}Remove\" ${_ca} Execute=\"deferred\" ExeCommand=\"${_delete}\"/>\n")
  math(EXPR _add_at2 "${_add_at} + 1")
  string(APPEND _sequence
         "      <Custom Action=\"${_id}Remove\" Sequence=\"${_remove_at}\">REMOVE~=\"ALL\"</Custom>\n"
         "      <Custom Action=\"${_id}Replace\" Sequence=\"${_add_at}\">NOT REMOVE~=\"ALL\"</Custom>\n"
         "      <Custom Action=\"${_id}Add\" Sequence=\"${_add_at2}\">NOT REMOVE~=\"ALL\"</Custom>\n")
endforeach()

zarno_xml(_vendor "${CPACK_PACKAGE_VENDOR}")
zarno_xml(_help "${CPACK_ZARNO_HELP_LINK}")
zarno_xml(_folder "${CPACK_PACKAGE_INSTALL_DIRECTORY}")
zarno_xml(_version "${CPACK_PACKAGE_VERSION}")
file(COPY_FILE "${CPACK_ZARNO_MSI_ICON}" "${CPACK_TOPLEVEL_DIRECTORY}/ProductIcon.ico")
# The upgrade (wixl's MajorUpgrade leaves another build of the same version
# beside this one, and wixl drops IncludeMaximum): ZARNO_REPLACED finds every
# version up to this one, another build of the same version too (below
# <version>.1, which no version of <major>.<minor> reaches), and the install
# removes them first, before anything of its own (RemoveExistingProducts
# after InstallValidate); ZARNO_LATER_INSTALLED finds a later version, and
# the launch condition refuses the install then, saying why.
file(WRITE "${_wxs}" "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<!-- Made by cmake/windows/Msi.cmake from the staging tree ${_staging}. -->
<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <Product Id=\"${_product_code}\" UpgradeCode=\"${CPACK_ZARNO_MSI_UPGRADE_CODE}\" Name=\"${_title}\"
           Version=\"${_version}\" Manufacturer=\"${_vendor}\" Language=\"1033\" Codepage=\"1252\">
    <Package InstallerVersion=\"500\" Compressed=\"yes\" InstallScope=\"perMachine\"
             Manufacturer=\"${_vendor}\" Description=\"${_title} ${_version}\"/>
    <Upgrade Id=\"${CPACK_ZARNO_MSI_UPGRADE_CODE}\">
      <UpgradeVersion Property=\"ZARNO_REPLACED\" Minimum=\"0.0.0\" IncludeMinimum=\"yes\" Maximum=\"${_version}.1\"/>
      <UpgradeVersion Property=\"ZARNO_LATER_INSTALLED\" Minimum=\"${_version}\" IncludeMinimum=\"no\" OnlyDetect=\"yes\"/>
    </Upgrade>
    <Condition Message=\"A later version of [ProductName] is already installed, and this older one would replace it. To go back to this version, uninstall the installed one first (Apps &amp; Features).\">NOT ZARNO_LATER_INSTALLED</Condition>
    <Media Id=\"1\" Cabinet=\"product.cab\" EmbedCab=\"yes\"/>
    <Icon Id=\"ProductIcon.ico\" SourceFile=\"ProductIcon.ico\"/>
    <Property Id=\"ARPPRODUCTICON\" Value=\"ProductIcon.ico\"/>
    <Property Id=\"ARPHELPLINK\" Value=\"${_help}\"/>
    <Property Id=\"ARPNOMODIFY\" Value=\"1\"/>
    <Directory Id=\"TARGETDIR\" Name=\"SourceDir\">
      <Directory Id=\"ProgramFiles64Folder\">
        <Directory Id=\"INSTALLDIR\" Name=\"${_folder}\">
${_tree}        </Directory>
      </Directory>
      <Directory Id=\"ProgramMenuFolder\">
        <Directory Id=\"ProductMenuFolder\" Name=\"${_title}\">
          <Component Id=\"ProductMenuFolder\" Guid=\"${_start_menu_guid}\" Win64=\"yes\">
            <RemoveFolder Id=\"ProductMenuFolder\" On=\"uninstall\"/>
            <RegistryValue Root=\"HKLM\" Key=\"Software\\${_vendor}\\${_folder}\" Name=\"ProductMenuFolder\" Type=\"integer\" Value=\"1\" KeyPath=\"yes\"/>
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id=\"Complete\" Level=\"1\">
${_component_refs}    </Feature>
${_actions}    <InstallExecuteSequence>
${_sequence}    </InstallExecuteSequence>
  </Product>
</Wix>
")

# wixl takes the files' sources relative to the folder it runs in.
execute_process(COMMAND "${CPACK_ZARNO_WIXL}" -a x64 -o "${_msi}" "${_wxs}" WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}"
                RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "wixl failed (${_status}) on ${_wxs}")
endif()
execute_process(COMMAND bash "${CPACK_ZARNO_SIGN_SCRIPT}" "${_msi}" COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "The MSI's product code: {${_product_code}}")
set(CPACK_EXTERNAL_BUILT_PACKAGES "${_msi}")
